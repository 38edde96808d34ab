// Takes the pictures of the user guide: runs the real main window against
// kolvo-sim, goes through what the guide describes (connecting, the status
// page, logging, loading parameters, updating the program, the About box)
// and saves each view as a PNG. scripts/screenshots runs it under xvfb.
//
//   guideshots <folder>

#include "benchsupport.h"
#include "programfile.h"
#include "programicon.h"
#include "soakwait.h"
#include "taboutbox.h"
#include "tapdcomport.h"
#include "tchartreadout.h"
#include "tdownloadform.h"
#include "teventspage.h"
#include "tfiledialogs.h"
#include "tformmain.h"
#include "tglodrikapplication.h"
#include "tlogcommands.h"
#include "tlogjournal.h"
#include "tmessagebox.h"
#include "tparameterreviewdialog.h"
#include "tprocessimage.h"
#include "tservicereport.h"
#include "tswedishtranslations.h"
#include "twindowevents.h"
#include "tzuio.h"
#include "ui_tdownloadform.h"
#include "ui_tformmain.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>

#include <QTest>

#include <csignal>
#include <cstdio>
#include <deque>

namespace {

constexpr int kCom = 37;
constexpr int kPaintMs = 400;     // a dialog's first paint, before it is taken
constexpr int kListingMs = 1200;  // a file dialog reads its folder in the background
constexpr int kStepMs = 20000;    // the longest any step may take
constexpr int kBurningMs = 90000; // the longest wait for the flame to heat up
constexpr int kBurningTemperature = 640;
constexpr int kSettleMs = 6000; // the window fills in after connecting
constexpr int kShotsDeadlineMs = 240000;

QString folder;
int failures = 0;

void Fail(const QString& what) {
    std::fprintf(stderr, "guideshots: %s\n", qPrintable(what));
    ++failures;
}

void Save(QWidget* widget, const QString& name) {
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (!widget->grab().save(path, "PNG"))
        Fail(QStringLiteral("cannot write %1").arg(path));
    else
        std::printf("guideshots: %s\n", qPrintable(path));
    std::fflush(stdout);
}

// Answers the modal dialogs a command opens, one handler for each dialog in
// the order they come; a handler takes its picture and closes its dialog.
class TModalScript {
public:
    using THandler = std::function<void(QWidget* dialog)>;

    TModalScript() {
        FPoll.setInterval(50);
        QObject::connect(&FPoll, &QTimer::timeout, [this] { Look(); });
    }
    // Runs `command` (which returns when its last dialog has closed) with
    // `handlers` answering its dialogs; whether every handler ran.
    bool Run(const std::function<void()>& command, std::deque<THandler> handlers) {
        FHandlers = std::move(handlers);
        FCurrent = nullptr;
        FPoll.start();
        command();
        WaitUntil([this] { return FHandlers.empty() && !FBusy; }, kStepMs);
        FPoll.stop();
        return FHandlers.empty();
    }

private:
    void Look() {
        QWidget* modal = QApplication::activeModalWidget();
        if (FBusy || !modal || modal == FCurrent || FHandlers.empty() || !modal->isVisible())
            return;
        FCurrent = modal;
        FBusy = true;
        THandler handler = std::move(FHandlers.front());
        FHandlers.pop_front();
        QPointer<QWidget> dialog(modal);
        QTimer::singleShot(kPaintMs, [this, dialog, handler] {
            if (dialog)
                handler(dialog);
            FBusy = false;
        });
    }

    QTimer FPoll;
    std::deque<THandler> FHandlers;
    QPointer<QWidget> FCurrent; // a dialog closed is no longer current
    bool FBusy = false;
};

void Press(QWidget* dialog, QMessageBox::StandardButton which) {
    if (auto* box = qobject_cast<QMessageBox*>(dialog); box && box->button(which))
        box->button(which)->click();
    else
        Fail(QStringLiteral("a message box without the expected button"));
}

// Chooses `path` in a file dialog; takes its picture first when `name` is given.
void ChooseFile(QWidget* dialog, const QString& path, const QString& name = {}) {
    auto* files = qobject_cast<QFileDialog*>(dialog);
    if (!files) {
        Fail(QStringLiteral("expected a file dialog"));
        return;
    }
    files->setDirectory(QFileInfo(path).absolutePath());
    RunFor(kListingMs);
    files->selectFile(path);
    // The name box is what the dialog accepts; it stays empty when the listing
    // came too late for the selection.
    if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        name && name->text().isEmpty())
        name->setText(QFileInfo(path).fileName());
    RunFor(kPaintMs);
    if (!name.isEmpty())
        Save(files, name);
    static_cast<QDialog*>(files)->accept(); // the dialog's own accept, by its public base
    if (files->isVisible()) {
        Fail(QStringLiteral("the file dialog did not take %1").arg(path));
        files->reject();
    }
}

bool WriteFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray ParameterFile() {
    return "[Parametrar]\r\n"
           "T1 = 15,00\r\nT2 = 4,00\r\nT2B = 6.00\r\nT3 = 30,00\r\nT4 = 3,00\r\n"
           "Periodtid = 30,00\r\nT7 = 60,00\r\nT8 = 120,00\r\nVMax = 300,00\r\n"
           "VTill = 60,00\r\nTempSet = 70\r\nPulsKvotMax = 60\r\nPulsKvotMin = 15\r\n"
           "LarmTemp = 95\r\nDriftTid = 12\r\n";
}

// A short program: a few records under the boot loader's address limit and the end record.
QByteArray ProgramFile() {
    QByteArray text;
    for (int address = 0; address < 0x200; address += 16)
        text += MakeHexRecord(address, 0, QByteArray(16, char(address / 16))) + "\r\n";
    return text + ":00000001FF\r\n";
}

// The same program damaged on its way: a checksum that does not add up.
QByteArray DamagedProgramFile() {
    QList<QByteArray> lines = ProgramFile().split('\n');
    QByteArray& third = lines[2]; // its checksum's last digit stands before the CR
    third[third.size() - 2] = third[third.size() - 2] == '0' ? '1' : '0';
    return lines.join('\n');
}

bool StartSim(TKolvoSim& simulator, const QStringList& options) {
    return StartSimulator(simulator, kCom, options);
}

void StopSim(TKolvoSim& simulator) {
    simulator.Stop(3000);
}

void ShowPage(TFormMain& form, QWidget* page) {
    form.Form().PageControl1->setCurrentWidget(page);
    RunFor(kPaintMs);
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir runtime;
    // Under xvfb the window is drawn by the X server; only the link folder is the guide's own.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    // The logs' journals too.
    qputenv("XDG_STATE_HOME", (runtime.path() + QStringLiteral("/state")).toLocal8Bit());
    TGlodrikApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: guideshots <folder>\n");
        return 2;
    }
    folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
    // Qt's own dialogs as the program shows them: in Swedish.
    if (const QStringList missing = TSwedishTranslations::Install(application); !missing.isEmpty())
        Fail(QStringLiteral("missing translations: ") + missing.join(u' '));
    TGlodrikApplication::setWindowIcon(ProgramIcon());

    // The sample files, in a folder whose name reads well in the file dialog's picture.
    const QString files = runtime.filePath(QStringLiteral("Kolvo"));
    QDir().mkpath(files);
    const QString parameters = QDir(files).filePath(QStringLiteral("Parametrar.Txt"));
    const QString program = QDir(files).filePath(QStringLiteral("Kolvo108.Hex"));
    const QString damaged = QDir(files).filePath(QStringLiteral("Kolvo108-kopia.Hex"));
    if (!WriteFile(parameters, ParameterFile()) || !WriteFile(program, ProgramFile()) ||
        !WriteFile(damaged, DamagedProgramFile()))
        Fail(QStringLiteral("cannot write the sample files"));

    TKolvoSim simulator;
    QTimer::singleShot(kShotsDeadlineMs, [&simulator] {
        std::fprintf(stderr, "guideshots: did not finish in time\n");
        simulator.Signal(SIGKILL);
        std::_Exit(1);
    });
    // Faster than life, with a steady demand for heat: the start sequence within a minute.
    if (!StartSim(simulator, {QStringLiteral("--speed"), QStringLiteral("8"),
                              QStringLiteral("--demand"), QStringLiteral("on")}))
        return 1;
    TFormMain form;
    TAboutBox about;
    form.AboutBox = &about;
    // The virtual screen has no window manager to maximize the window: fill it.
    form.show();
    form.setGeometry(form.screen()->availableGeometry());
    RunFor(1000);
    Ui::TFormMain& ui = form.Form();
    TModalScript script;

    // Connecting: the port prompt, COM37 chosen.
    const auto choosePort = [](QWidget* dialog) {
        auto* ports = dialog->findChild<QComboBox*>();
        const int index = ports ? ports->findData(kCom) : -1;
        if (index < 0) {
            Fail(QStringLiteral("COM%1 is not offered").arg(kCom));
            return;
        }
        // The list has the keys: Down goes to the next port.
        QTest::keyClick(ports, Qt::Key_Down);
        RunFor(kPaintMs);
        Save(dialog, QStringLiteral("valj-port"));
        ports->setCurrentIndex(index);
        qobject_cast<QDialog*>(dialog)->accept();
    };
    if (!script.Run([&] { ui.ButtonStart->click(); }, {choosePort}))
        Fail(QStringLiteral("no port prompt"));
    if (!WaitUntil([&] { return form.ComThread() != nullptr; }, kStepMs))
        Fail(QStringLiteral("no connection"));
    ui.CheckBoxLoggaTemp->setChecked(true);
    ui.CheckBoxLoggaState->setChecked(true);
    ui.CheckBoxStateLive->click();
    ui.MemoTemp->setPlainText(QString::fromUtf8("Provkörning mot kolvo-sim."));
    ui.MemoState->setPlainText(QString::fromUtf8("Provkörning mot kolvo-sim."));
    // The burner starts and its flame heats up into the chart's range (500 to 800).
    const TZuIO* temperature = form.Image().Point(QStringLiteral("Temperatur"));
    RunFor(kSettleMs);
    WaitUntil([&] { return temperature && temperature->Value() >= kBurningTemperature; },
              kBurningMs);
    RunFor(kSettleMs);
    Save(&form, QStringLiteral("status"));

    // Logging: both charts, from the start of the sequence on.
    ShowPage(form, ui.TabSheet4);
    Save(&form, QStringLiteral("temperatur"));
    // Printing the chart: Qt's print dialog, in Swedish like the rest.
    if (!script.Run([&] { ui.ButtonSkrivUtTemp->click(); }, {[&](QWidget* dialog) {
                        Save(dialog, QStringLiteral("skriv-ut"));
                        QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
                    }}))
        Fail(QStringLiteral("no print dialog"));
    // The printed page: the chart printed to a PDF, rendered as the paper shows it.
    {
        const QString pdf = QDir(runtime.path()).filePath(QStringLiteral("utskrift.pdf"));
        TPrintDialog::ExecuteOverride = [&pdf](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            printer.setPageSize(QPageSize(QPageSize::A4));
            printer.setPageOrientation(QPageLayout::Portrait);
            return true;
        };
        ui.ButtonSkrivUtTemp->click();
        TPrintDialog::ExecuteOverride = nullptr;
        QProcess render;
        render.start(QStringLiteral("pdftoppm"),
                     {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"),
                      QStringLiteral("-singlefile"), pdf,
                      QDir(folder).filePath(QStringLiteral("utskrift"))});
        if (!render.waitForFinished(30000) || render.exitCode() != 0)
            Fail(QStringLiteral("pdftoppm could not render the printed page"));
    }
    ShowPage(form, ui.TabSheet3);
    Save(&form, QStringLiteral("sekvens"));
    // What happened, and the burner's figures.
    ShowPage(form, &form.Events().Page());
    Save(&form, QStringLiteral("handelser"));
    // The service report: its small dialog, then its first page as printed.
    {
        // Under the name the dialog offers.
        const QString pdf =
            QDir(runtime.path()).filePath(ServiceReportFileName(QDate::currentDate()));
        if (!script.Run([&] { form.findChild<QAction*>(QStringLiteral("Servicerapport1"))->trigger(); },
                        {[&](QWidget* dialog) {
                             for (auto [name, text] :
                                  {std::pair{"EditCustomer", "Anna Berg"},
                                   std::pair{"EditSite", "Storgatan 1, Ulricehamn"},
                                   std::pair{"EditTechnician", "Per Lind"}})
                                 if (auto* edit = dialog->findChild<QLineEdit*>(
                                         QString::fromLatin1(name)))
                                     edit->setText(QString::fromUtf8(text));
                             Save(dialog, QStringLiteral("servicerapport-dialog"));
                             QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
                         },
                         [&](QWidget* dialog) { ChooseFile(dialog, pdf); }})) {
            Fail(QStringLiteral("no dialogs for the service report"));
        } else if (!WaitUntil([&] { return QFileInfo(pdf).size() > 0; }, kStepMs)) {
            Fail(QStringLiteral("no service report in %1").arg(pdf));
        } else {
            QProcess render;
            render.start(QStringLiteral("pdftoppm"),
                         {QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-png"),
                          QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-singlefile"),
                          pdf, QDir(folder).filePath(QStringLiteral("servicerapport"))});
            if (!render.waitForFinished(30000) || render.exitCode() != 0)
                Fail(QStringLiteral("pdftoppm could not render the report"));
            if (!qEnvironmentVariableIsEmpty("GLODRIK_KEEP_REPORT"))
                QFile::copy(pdf, qEnvironmentVariable("GLODRIK_KEEP_REPORT"));
        }
    }
    // Reading the charts: the readout where the mouse stands, two thirds along.
    const auto readout = [&](TChart& chart, TLogCommands& log, const QString& name) {
        const QRect plot = chart.axisRect()->rect();
        log.Readout().ShowAt(QPointF(plot.left() + plot.width() * 2 / 3, plot.center().y()));
        RunFor(kPaintMs);
        Save(&form, name);
        log.Readout().Hide();
    };
    readout(*ui.Chart2, form.StateLog(), QStringLiteral("avlasning-sekvens"));
    ShowPage(form, ui.TabSheet4);
    readout(*ui.Chart1, form.TempLog(), QStringLiteral("avlasning-temperatur"));
    // A file dialog standing over the live chart: the link and the chart go
    // on meanwhile (waited for here, in the program's own loop, not inside
    // a handler). The whole screen, the window with the dialog over it.
    ui.ButtonSaveTempLoggToFile->click();
    if (!WaitUntil([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); },
                   kStepMs)) {
        Fail(QStringLiteral("no save dialog for the log"));
    } else {
        RunFor(3000); // three more seconds drawn behind the dialog
        const QString path = QDir(folder).filePath(QStringLiteral("fil-over-diagram.png"));
        if (!form.screen()->grabWindow(0).save(path, "PNG"))
            Fail(QStringLiteral("cannot write %1").arg(path));
        else
            std::printf("guideshots: %s\n", qPrintable(path));
        qobject_cast<QDialog*>(QApplication::activeModalWidget())->reject();
    }
    // A log of many days read from a file: in steps under a progress
    // dialog, the link and the window going on; "Avbryt" leaves the log.
    const QString large = QDir(files).filePath(QStringLiteral("Vecka.Log"));
    {
        QByteArray rows = "!;Datum:2026-12-06 08:00:00\r\n";
        for (int i = 0; i < 3'000'000; ++i)
            rows += QByteArray::number(650 + i % 40) + ";35;" + QByteArray::number(i % 200 - 100) +
                    ";80\r\n";
        if (!WriteFile(large, rows))
            Fail(QStringLiteral("cannot write %1").arg(large));
    }
    const auto progress = [] {
        return qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
    };
    if (!script.Run([&] { ui.ButtonGetTempLoggFromFile->click(); },
                    {[&](QWidget* dialog) { ChooseFile(dialog, large); },
                     // The live log is unsaved: replaced only when the user agrees.
                     [](QWidget* box) { Press(box, QMessageBox::Yes); }}) ||
        !WaitUntil([&] { return progress() && progress()->value() > 250; }, kStepMs)) {
        Fail(QStringLiteral("no progress while a large log is read"));
    } else {
        const QString path = QDir(folder).filePath(QStringLiteral("las-stor-logg.png"));
        if (!form.screen()->grabWindow(0).save(path, "PNG"))
            Fail(QStringLiteral("cannot write %1").arg(path));
        else
            std::printf("guideshots: %s\n", qPrintable(path));
        if (QProgressDialog* standing = progress())
            standing->findChild<QPushButton*>()->click(); // "Avbryt"
    }
    ShowPage(form, ui.TabSheet5);

    // Saving the parameters: read afresh, then the save dialog.
    if (!script.Run([&] { ui.SparaParametrar1->trigger(); }, {[&](QWidget* dialog) {
                        ChooseFile(dialog, QDir(files).filePath(QStringLiteral("Reserv.Txt")),
                                   QStringLiteral("spara-parametrar"));
                    }}))
        Fail(QStringLiteral("no save dialog for the parameters"));

    // Loading parameters: the file dialog with the parameter file chosen,
    // then the review of what it changes.
    if (!script.Run([&] { ui.LaddaParametrar1->trigger(); },
                    {[&](QWidget* dialog) {
                         ChooseFile(dialog, parameters, QStringLiteral("ladda-parametrar"));
                     },
                     [](QWidget* dialog) {
                         auto* review = qobject_cast<TParameterReviewDialog*>(dialog);
                         if (!review) {
                             Fail(QStringLiteral("expected the review of the parameters"));
                             return;
                         }
                         Save(review, QStringLiteral("granska-parametrar"));
                         review->WriteButton()->click();
                     }}))
        Fail(QStringLiteral("no file dialog for the parameters"));
    RunFor(3000); // the values go out to the simulator

    // A controller that stops answering: the status bar says since when, and
    // a value typed meanwhile waits, marked, to be sent.
    simulator.Signal(SIGSTOP);
    ui.EditTempSetpoint->setFocus(Qt::MouseFocusReason);
    ui.EditTempSetpoint->selectAll();
    QTest::keyClicks(ui.EditTempSetpoint, QStringLiteral("72"));
    QTest::keyClick(ui.EditTempSetpoint, Qt::Key_Return);
    ui.EditTemperatur->setFocus(Qt::TabFocusReason);
    RunFor(4500);
    Save(&form, QStringLiteral("tyst-styrning"));
    simulator.Signal(SIGCONT);
    WaitUntil([&] { return !form.Image().Point(QStringLiteral("EETempSet"))->WriteRequest; },
              kStepMs);

    // The line pulled: the link goes off with a message, and every value
    // shows that it is the last one read.
    if (!script.Run([&] { StopSim(simulator); },
                    {[](QWidget* box) { Press(box, QMessageBox::Ok); }}))
        Fail(QStringLiteral("no message for the line lost"));
    WaitUntil([&] { return form.ComThread() == nullptr; }, kStepMs);
    RunFor(kPaintMs);
    Save(&form, QStringLiteral("linje-bruten"));
    // The port is forgotten with the line; the technician chooses it again.
    form.ComPort1->SetComNumber(kCom);

    // Updating the program: disconnected, with the simulator playing the boot loader.
    if (!StartSim(simulator, {QStringLiteral("--bootloader")}))
        return 1;
    const bool updated = script.Run(
        [&] { ui.UppdateraStyrprogram1->trigger(); },
        {[](QWidget* box) { Press(box, QMessageBox::Yes); },
         [](QWidget* box) {
             Save(box, QStringLiteral("uppdatera-instruktioner"));
             Press(box, QMessageBox::Ok);
         },
         [&](QWidget* dialog) { ChooseFile(dialog, program); },
         [](QWidget* dialog) {
             auto* download = qobject_cast<TDownLoadForm*>(dialog);
             if (!download) {
                 Fail(QStringLiteral("expected the download dialog"));
                 return;
             }
             Save(download, QStringLiteral("uppdatera"));
             QTimer::singleShot(0, download, [download] { download->Form().ButtonStart->click(); });
         },
         [](QWidget* box) {
             Save(box, QStringLiteral("uppdatera-klar"));
             Press(box, QMessageBox::Ok);
         }});
    if (!updated)
        Fail(QStringLiteral("the update did not go through its dialogs"));
    // A damaged copy of the file: told as it is chosen, "Starta" disabled.
    const bool refused = script.Run(
        [&] { ui.UppdateraStyrprogram1->trigger(); },
        {[](QWidget* box) { Press(box, QMessageBox::Yes); },
         [](QWidget* box) { Press(box, QMessageBox::Ok); },
         [&](QWidget* dialog) { ChooseFile(dialog, damaged); },
         [](QWidget* dialog) {
             auto* download = qobject_cast<TDownLoadForm*>(dialog);
             if (!download || download->Form().ButtonStart->isEnabled()) {
                 Fail(QStringLiteral("expected the download dialog refusing the file"));
                 return;
             }
             Save(download, QStringLiteral("uppdatera-skadad-fil"));
             QTimer::singleShot(0, download, [download] { download->Form().ButtonClose->click(); });
         }});
    if (!refused)
        Fail(QStringLiteral("the damaged file did not go through its dialogs"));
    StopSim(simulator);

    // The About box.
    if (!script.Run([&] { ui.Om1->trigger(); }, {[](QWidget* dialog) {
                        Save(dialog, QStringLiteral("om"));
                        qobject_cast<QDialog*>(dialog)->accept();
                    }}))
        Fail(QStringLiteral("no About box"));

    // A program that ended without saving its logs: copies of this one's
    // journals under another program's name, with no lock, are what the
    // next start finds and offers back.
    for (const QString& name :
         QDir(JournalFolder())
             .entryList({QStringLiteral("glodrik-*.Log"), QStringLiteral("glodrik-*.Seq")})) {
        QFile::copy(QDir(JournalFolder()).filePath(name),
                    QDir(JournalFolder())
                        .filePath(QStringLiteral("glodrik-1-0.") + QFileInfo(name).suffix()));
    }
    {
        TFormMain next;
        next.show();
        next.setGeometry(next.screen()->availableGeometry());
        RunFor(kPaintMs);
        const auto yes = [](const QString& picture) {
            return [picture](QWidget* box) {
                if (!picture.isEmpty())
                    Save(box, picture);
                Press(box, QMessageBox::Yes);
            };
        };
        if (!script.Run([&] { next.OfferLeftJournals(); },
                        {yes(QStringLiteral("aterstall-logg")), yes(QString())}))
            Fail(QStringLiteral("no question for the logs left behind"));
        ShowPage(next, next.Form().TabSheet4);
        Save(&next, QStringLiteral("aterstalld-logg"));
        // The logs recorded for the pictures are let go unsaved.
        TMessageBox::Override = [](TMessageBox::TKind, const QString&, bool) { return true; };
        next.close();
        TMessageBox::Override = nullptr;
    }
    // Closing with the logs unsaved: the question names them; the logs
    // recorded for the pictures are let go.
    ShowPage(form, ui.TabSheet4);
    if (!script.Run([&] { ui.Avsluta1->trigger(); }, {[](QWidget* box) {
                        Save(box, QStringLiteral("avsluta-osparad"));
                        auto* question = qobject_cast<QMessageBox*>(box);
                        for (QAbstractButton* button :
                             question ? question->buttons() : QList<QAbstractButton*>())
                            if (button->text() == QStringLiteral("Avsluta utan att spara"))
                                button->click();
                    }}))
        Fail(QStringLiteral("no question when closing"));
    return failures == 0 ? 0 : 1;
}
