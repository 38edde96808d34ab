#include "tformmain.h"

#include "frames.h"
#include "iconondemand.h"
#include "logfile.h"
#include "printheader.h"
#include "steadylabels.h"
#include "taboutbox.h"
#include "taccessiblecaptions.h"
#include "tapdcomport.h"
#include "tarchivecommand.h"
#include "tchart.h"
#include "tclosequestion.h"
#include "tcomselectform.h"
#include "tdownloadform.h"
#include "teventmarks.h"
#include "tfiledialogs.h"
#include "tglodrikapplication.h"
#include "thelpwindow.h"
#include "tled.h"
#include "tledlamp.h"
#include "tlineeditbox.h"
#include "tlinkconnection.h"
#include "tlinkpanel.h"
#include "tlivelogs.h"
#include "tlogcommands.h"
#include "tmessagebox.h"
#include "tparametercommands.h"
#include "tportstatus.h"
#include "tprocessimage.h"
#include "truncomthread.h"
#include "tsilencewatch.h"
#include "tstalevalues.h"
#include "ttransaction.h"
#include "tvaluelooks.h"
#include "twindowevents.h"
#include "twritemarks.h"
#include "ui_tformmain.h"
#include "windowbindings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QShortcut>
#include <QStyle>
#include <QTimer>

#include <stdexcept>

namespace {

QByteArray PointCodes(const QList<TZuIO*>& points) {
    QByteArray codes;
    for (const TZuIO* point : points)
        codes += point->MsgCode();
    return codes;
}

template <typename T> T* Control(QObject* window, const char* name) {
    auto* control = window->findChild<T*>(QString::fromLatin1(name));
    if (!control)
        throw std::logic_error(std::string("the window has no control ") + name);
    return control;
}

} // namespace

TFormMain::TFormMain(QWidget* parent)
    : QMainWindow(parent), FUi(std::make_unique<Ui::TFormMain>()) {
    FUi->setupUi(this);

    ComPort1 = new TApdComPort(this);
    // A port without a number asks with the window's prompt, unless a
    // prompt of its own was installed (a test's, the soak's).
    if (!TApdComPort::PortPrompt)
        TComSelectForm::InstallAsPortPrompt();
    ComPort1->setObjectName(QStringLiteral("ComPort1"));
    ComPort1->AutoOpen = false;

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);

    OpenDialog1 = new TFileDialog(this, TFileDialog::TKind::Open);
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
    OpenDialog1->Filter = QStringLiteral("Hexfiles (*.Hex)|*.Hex");
    OpenDialog2 = new TFileDialog(this, TFileDialog::TKind::Open);
    OpenDialog2->setObjectName(QStringLiteral("OpenDialog2"));
    OpenDialog2->Filter = QStringLiteral("*.Log|*.Log|*Seq|*.Seq|AllFiles *.*|*.*");
    OpenDialog2->DefaultExt = QStringLiteral("*.Log");
    SaveDialog1 = new TFileDialog(this, TFileDialog::TKind::Save);
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1->Filter = QStringLiteral("*.Log|*.Log|*.Seq|*.Seq|AllFiles *.*|*.*");
    SaveDialog1->DefaultExt = QStringLiteral("*.txt");
    PrintDialog1 = new TPrintDialog(this);
    PrintDialog1->setObjectName(QStringLiteral("PrintDialog1"));

    SetUpEditBoxes();
    TAccessibleCaptions::Apply(*this);
    // Read from the style's image files when the menu first shows it.
    FUi->Hjlp2->setIcon(IconOnDemand(
        [] { return QApplication::style()->standardIcon(QStyle::SP_DialogHelpButton); }));
    FUi->CheckBoxLoggaTemp->setProperty(kHelpContextProperty, 20);
    FUi->ButtonRaderaTemp->setProperty(kHelpContextProperty, 21);
    FUi->PageControl1->setCurrentWidget(FUi->TabSheet5);

    connect(FUi->CheckBoxOverVer1_7, &QCheckBox::clicked, this,
            &TFormMain::CheckBoxOverVer1_7Click);
    connect(FUi->Avsluta1, &QAction::triggered, this, &TFormMain::Avsluta1Click);
    connect(FUi->UppdateraStyrprogram1, &QAction::triggered, this,
            &TFormMain::UppdateraStyrprogram1Click);
    // The download dialog runs its own loop with the link off; its errors wait for OK.
    TDownLoadForm::ShowError = [](const QString& message) {
        TGlodrikApplication::ShowExceptionAndWait(message);
    };
    connect(FUi->Om1, &QAction::triggered, this, &TFormMain::Om1Click);
    connect(FUi->Hjlp2, &QAction::triggered, this, &TFormMain::Hjlp2Click);
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    help->setContext(Qt::WindowShortcut);
    connect(help, &QShortcut::activated, this, &TFormMain::HelpKey);

    // The process image, once every control exists.
    FValueLooks = std::make_unique<TValueLooks>();
    FWriteMarks = std::make_unique<TWriteMarks>(*FValueLooks);
    FImage = std::make_unique<TProcessImage>(
        this, [this](TZuIO* Sender) { IOChange(Sender); },
        [this](const char* point) -> TPointBox* {
            const char* name = EditNameOf(point);
            return name ? TLineEditBox::Of(Control<QLineEdit>(this, name)) : nullptr;
        },
        [this](const char* point, int bit) -> TBitLamp* {
            const char* name = LampNameOf(point, bit);
            return name ? TLedLamp::Of(Control<TLed>(this, name)) : nullptr;
        });

    TLinkParts parts;
    parts.ComPort1 = ComPort1;
    parts.IOList = FImage->IOList();
    parts.View = new TLinkPanel(*FUi->LedConnected, FUi->Label98, FUi->LabelFreq, this);
    parts.Timer1 = Timer1;
    parts.Inputs = FImage->Point(QStringLiteral("Inputs"));
    parts.FotoCell = FImage->Bit(QStringLiteral("Inputs"), 0);
    FLink = new TLinkConnection(parts, this);
    FLink->setObjectName(QStringLiteral("Link"));
    FLink->OnLinkError = [this](const QString& message) {
        FEvents->LineLost();
        TGlodrikApplication::ShowException(message);
    };
    FLink->OnConnectFailed = [](const QString& message) {
        TGlodrikApplication::ShowException(message);
    };
    FLink->Scheduler().OnWriteAnswered = [this](TZuIO* point) {
        FWriteMarks->Update(*point);
        FEvents->WriteAnswered(*point);
    };
    FSilenceWatch =
        new TSilenceWatch(*parts.View, FLink->Transaction(), *FUi->LabelFreq, *statusBar(), this);
    // Values no longer live look so: after the link went off, and while the
    // controller is silent, until each point's next reply.
    FStaleValues = std::make_unique<TStaleValues>(*FImage, *FValueLooks);
    FEvents = new TWindowEvents(*FImage, *FLink, *ComPort1, *FUi->PageControl1, *SaveDialog1, this);
    FEvents->Now = [] { return Now(); };
    FImage->IOList()->OnRead = [stale = FStaleValues.get(), events = FEvents](TZuIO& point) {
        stale->Read(point);
        events->Read(point);
    };
    connect(FLink, &TLinkConnection::Switched, this, [this](bool connected) {
        if (!connected)
            FStaleValues->AllStale();
        else // replies of an earlier connection measured nothing of this one
            FRepliesAtTick = FLink->Transaction().Replies;
    });
    connect(FSilenceWatch, &TSilenceWatch::SilenceChanged, this, [this](bool silent) {
        if (silent)
            FStaleValues->AllStale();
        FEvents->SilenceChanged(silent);
    });
    FParameters =
        new TParameterCommands(*FImage, *parts.View, *ComPort1, *OpenDialog1, *statusBar(), this);
    FParameters->Now = [] { return Now(); };
    FParameters->Applying = [this](const std::function<void()>& apply) {
        FEvents->FromParameterFile(apply);
    };
    FPortStatus = new TPortStatus(*FLink, *ComPort1, *statusBar(), this);
    KeepStatusLabelsSteady(*FUi->Label98, *FUi->LabelFreq, *FUi->LabelFotoProcent,
                           PointCodes(FImage->Points()));

    connect(FUi->ButtonStart, &QPushButton::clicked, this, &TFormMain::ButtonStartClick);
    connect(FUi->ButtonUpdateAll, &QPushButton::clicked, this, &TFormMain::ButtonUpdateAllClick);
    connect(FUi->CheckBoxStateLive, &QCheckBox::clicked, this, &TFormMain::CheckBoxStateLiveClick);
    connect(Timer1, &QTimer::timeout, this, &TFormMain::Timer1Timer);

    SetUpLogs();
    ConnectLogControls();
    FormCreate();
}

TFormMain::~TFormMain() {
    // The link goes first: its workers end before the points they poll.
    delete FLink;
    FLink = nullptr;
    FImage->IOList()->OnRead = nullptr;
    // A clean end: the journals go, then the lock that names this program.
    FTempLog.reset();
    FStateLog.reset();
    FJournals.reset();
}

namespace {

const char* const kTempLoggFilter = "TemperaturLogg(*.Log)|*.Log";
const char* const kStateLoggFilter = "SekvensLogg(*.Seq)|*.Seq";

} // namespace

void TFormMain::SetUpLogs() {
    FLogs = std::make_unique<TLiveLogs>(*FUi->Chart1, *FUi->Chart2, *FImage,
                                        [this] { return FLink->Transaction().FotoProcent; });
    FLogs->Now = [] { return Now(); };
    FJournals = std::make_unique<TJournalOwner>();
    TLiveLogs& logs = *FLogs;
    TLogPage temp{FUi->Chart1,
                  logs.TemperatureSeries(),
                  &logs.TemperatureTimes(),
                  FUi->MemoTemp,
                  QString::fromLatin1(kTempLoggFilter),
                  QStringLiteral("Log"),
                  &kTempLogLayout,
                  [&logs] { logs.SampleTemperature(); },
                  [&logs] { logs.EraseTemperature(); },
                  {},
                  {}};
    temp.EventLines = [this, &logs](qsizetype rows) {
        return FEvents->LogLines(logs.TemperatureTimes(), rows);
    };
    TEventMarks* tempMarks = &FEvents->MarkChart(*FUi->Chart1, logs.TemperatureTimes());
    temp.EventsRead = [this, tempMarks](const TLogEvents& events) {
        FEvents->TakeFromFile(events, tempMarks);
    };
    TLogPage state{FUi->Chart2,
                   logs.SequenceSeries(),
                   &logs.SequenceTimes(),
                   FUi->MemoState,
                   QString::fromLatin1(kStateLoggFilter),
                   QStringLiteral("Seq"),
                   &kStateLogLayout,
                   [&logs] { logs.SampleSequence(); },
                   [&logs] { logs.EraseSequence(); },
                   {},
                   {}};
    state.EventLines = [this, &logs](qsizetype rows) {
        return FEvents->LogLines(logs.SequenceTimes(), rows);
    };
    TEventMarks* stateMarks = &FEvents->MarkChart(*FUi->Chart2, logs.SequenceTimes());
    state.EventsRead = [this, stateMarks](const TLogEvents& events) {
        FEvents->TakeFromFile(events, stateMarks);
    };
    FTempLog =
        std::make_unique<TLogCommands>(temp, *FImage, *FJournals, *SaveDialog1, *OpenDialog2, this);
    FStateLog = std::make_unique<TLogCommands>(state, *FImage, *FJournals, *SaveDialog1,
                                               *OpenDialog2, this);
    for (TLogCommands* log : {FTempLog.get(), FStateLog.get()})
        log->Now = [] { return Now(); };
    FCloseQuestion = new TCloseQuestion(
        {{FUi->PageControl1->tabText(FUi->PageControl1->indexOf(FUi->TabSheet4)), FTempLog.get()},
         {FUi->PageControl1->tabText(FUi->PageControl1->indexOf(FUi->TabSheet3)), FStateLog.get()}},
        this, [this] { close(); });
}

void TFormMain::OfferLeftJournals() {
    ::OfferLeftJournals({FTempLog.get(), FStateLog.get()}, this);
}

TZuIOList* TFormMain::IOList() const {
    return FImage->IOList();
}

void TFormMain::SetUpEditBoxes() {
    // Writable boxes keep the window colour; read-only ones take the face
    // colour of the window, and disabled ones are read-only as well.
    for (QLineEdit* edit : findChildren<QLineEdit*>()) {
        if (!edit->isEnabled())
            edit->setReadOnly(true);
        if (!edit->isReadOnly())
            continue;
        const TColor colour =
            edit == FUi->EditIntegratorIntern ? TColor(clSystemColor | 0) : clBtnFace;
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, ColorToQColor(colour, palette));
        edit->setPalette(palette);
    }
}

void TFormMain::ConnectLogControls() {
    const auto button = [this](QPushButton* control, void (TFormMain::*handler)()) {
        connect(control, &QPushButton::clicked, this, handler);
    };
    button(FUi->ButtonRaderaTemp, &TFormMain::ButtonRaderaTempClick);
    button(FUi->ButtonRaderaState, &TFormMain::ButtonRaderaStateClick);
    button(FUi->ButtonSkrivUtTemp, &TFormMain::ButtonSkrivUtTempClick);
    button(FUi->ButtonSkrivUtState, &TFormMain::ButtonSkrivUtStateClick);
    button(FUi->ButtonCopyTemp, &TFormMain::ButtonCopyTempClick);
    button(FUi->ButtonCopyState, &TFormMain::ButtonCopyStateClick);
    button(FUi->ButtonSaveTempLoggToFile, &TFormMain::ButtonSaveTempLoggToFileClick);
    button(FUi->ButtonSaveStateLoggToFile, &TFormMain::ButtonSaveStateLoggToFileClick);
    button(FUi->ButtonGetTempLoggFromFile, &TFormMain::ButtonGetTempLoggFromFileClick);
    button(FUi->ButtonGetStateLoggFromFile, &TFormMain::ButtonGetStateLoggFromFileClick);
    button(FUi->ButtonExportTempCsv, &TFormMain::ButtonExportTempCsvClick);
    button(FUi->ButtonExportStateCsv, &TFormMain::ButtonExportStateCsvClick);
    connect(FUi->LaddaParametrar1, &QAction::triggered, this, &TFormMain::LaddaParametrar1Click);
    connect(FUi->SparaParametrar1, &QAction::triggered, this, &TFormMain::SparaParametrar1Click);
    auto* report = new QAction(QString::fromUtf8("Service&rapport…"), this);
    report->setObjectName(QStringLiteral("Servicerapport1"));
    report->setStatusTip(QString::fromUtf8("Spara en rapport över besöket som PDF"));
    FUi->Fil1->insertAction(FUi->Avsluta1, report);
    FArchive = new TArchiveCommand(*FTempLog, *FStateLog, *FUi->StatusBar1, this);
    auto* archive = new QAction(QString::fromUtf8("Öppna arkiv…"), this);
    archive->setObjectName(QStringLiteral("OppnaArkiv1"));
    archive->setStatusTip(
        QString::fromUtf8("Visa dagar ur glodrik-bridges arkiv i båda diagrammen"));
    FUi->Fil1->insertAction(report, archive);
    connect(archive, &QAction::triggered, FArchive, &TArchiveCommand::Open);
    connect(report, &QAction::triggered, this, [this] {
        FEvents->ServiceReport(
            {{FUi->PageControl1->tabText(1), FUi->Chart1, FUi->MemoTemp->toPlainText()},
             {FUi->PageControl1->tabText(2), FUi->Chart2, FUi->MemoState->toPlainText()}});
    });
}

void TFormMain::IOChange(TZuIO* Sender) {
    if (!Sender)
        return;
    RequestWrite(*Sender);
    FWriteMarks->Update(*Sender);
    if (FEvents)
        FEvents->Written(*Sender);
}

void TFormMain::CheckBoxOverVer1_7Click() {
    FImage->SetOlderVersion(FUi->CheckBoxOverVer1_7->isChecked());
}

void TFormMain::Avsluta1Click() {
    close();
}

void TFormMain::Om1Click() {
    // Made when first asked for, not at start: nobody may ever open it.
    if (!AboutBox)
        AboutBox = new TAboutBox(this);
    AboutBox->open();
}

THelpWindow& TFormMain::HelpWindow() {
    if (!FHelpWindow)
        FHelpWindow = new THelpWindow(this);
    return *FHelpWindow;
}

void TFormMain::Hjlp2Click() {
    HelpWindow().ShowContents();
}

void TFormMain::HelpKey() {
    for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        const int topic = widget->property(kHelpContextProperty).toInt();
        if (topic != 0) {
            HelpWindow().ShowTopic(topic);
            return;
        }
    }
    HelpWindow().ShowContents();
}

bool TFormMain::SendMsg(const QByteArray& frame) {
    return FLink->Transaction().SendMsg(frame);
}

void TFormMain::ScanNext() {
    FLink->Step().ScanNext();
}

void TFormMain::ButtonStartClick() {
    TGlodrikApplication::Guarded([this] { FLink->Toggle(); });
}

void TFormMain::Connect() {
    FLink->Connect();
}

void TFormMain::Disconnect() {
    FLink->Disconnect();
}

void TFormMain::ButtonUpdateAllClick() {
    FLink->ReadAllAgain();
}

void TFormMain::CheckBoxStateLiveClick() {
    const bool live = FUi->CheckBoxStateLive->isChecked();
    FImage->SetSwitchedScan(live);
    for (QLineEdit* edit : {FUi->EditTimer1, FUi->EditTimer2, FUi->EditTimer3, FUi->EditTimer4,
                            FUi->EditMainState, FUi->EditPortB})
        edit->setEnabled(live); // stays read-only
}

void TFormMain::FormCreate() {}

void TFormMain::FormClose() {
    FLink->Shutdown();
}

void TFormMain::closeEvent(QCloseEvent* event) {
    if (!FCloseQuestion->MayClose()) {
        event->ignore();
        return;
    }
    // A dialog still standing is cancelled: its command does nothing more.
    for (QDialog* dialog : findChildren<QDialog*>())
        if (dialog->isVisible())
            dialog->reject();
    FormClose();
    event->accept();
}

void TFormMain::Timer1Timer() {
    TTransaction& transaction = FLink->Transaction();
    // A second in which not one reply came measured nothing: it is left out
    // of the logs, as a second with the link off is, instead of repeating
    // the last values as if the burner had held still.
    // Nor is anything recorded while the logs are saved before closing.
    const bool measured = transaction.Replies != FRepliesAtTick && !FCloseQuestion->Saving();
    FRepliesAtTick = transaction.Replies;
    if (measured && FUi->CheckBoxLoggaTemp->isChecked())
        FTempLog->Sample();
    if (measured && FUi->CheckBoxLoggaState->isChecked())
        FStateLog->Sample();
    FUi->LabelFotoProcent->setText(QString::number(transaction.FotoProcent) + u'%');
    FUi->LabelFreq->setText(QString::number(transaction.FreqCount) + QStringLiteral(" Hz"));
    transaction.FreqCount = 0;
}

std::function<QDateTime()> TFormMain::Now = [] { return QDateTime::currentDateTime(); };

void TFormMain::ButtonRaderaTempClick() {
    FTempLog->Erase();
}

void TFormMain::ButtonRaderaStateClick() {
    FStateLog->Erase();
}

void TFormMain::PrintChart(TChart& chart, QWidget* page, const TLogCommands& log) {
    const QString logName = FUi->PageControl1->tabText(FUi->PageControl1->indexOf(page));
    TGlodrikApplication::Guarded([&] {
        PrintDialog1->Open(
            this, [this, logName, chart = QPointer<TChart>(&chart), log = &log](QPrinter& printer) {
                if (chart)
                    TGlodrikApplication::Guarded([&] {
                        chart->Print(printer, ChartPrintHeader(logName, *FImage, Now(), QLocale(),
                                                               log->FileVersion()));
                    });
            });
    });
}

void TFormMain::ButtonSkrivUtTempClick() {
    PrintChart(*FUi->Chart1, FUi->TabSheet4, *FTempLog);
}

void TFormMain::ButtonSkrivUtStateClick() {
    PrintChart(*FUi->Chart2, FUi->TabSheet3, *FStateLog);
}

void TFormMain::ButtonCopyTempClick() {
    FUi->Chart1->CopyToClipboardBitmap();
}

void TFormMain::ButtonCopyStateClick() {
    FUi->Chart2->CopyToClipboardBitmap();
}

void TFormMain::ButtonSaveTempLoggToFileClick() {
    FTempLog->Save();
}

void TFormMain::ButtonSaveStateLoggToFileClick() {
    FStateLog->Save();
}

void TFormMain::ButtonGetTempLoggFromFileClick() {
    FTempLog->Read();
}

void TFormMain::ButtonGetStateLoggFromFileClick() {
    FStateLog->Read();
}

void TFormMain::ButtonExportTempCsvClick() {
    FTempLog->ExportCsv();
}

void TFormMain::ButtonExportStateCsvClick() {
    FStateLog->ExportCsv();
}

void TFormMain::LaddaParametrar1Click() {
    FParameters->Load();
}

void TFormMain::SparaParametrar1Click() {
    FParameters->Save();
}

TRunComThread* TFormMain::ComThread() const {
    return FLink->ComThread();
}

void TFormMain::UppdateraStyrprogram1Click() {
    TGlodrikApplication::Guarded([this] {
        using TKind = TMessageBox::TKind;
        if (ComThread() || FLink->Connecting()) {
            // The link runs, or a network port connects: this box must not
            // hold it, and the download must not open a second connection.
            TMessageBox::Show(TKind::Information,
                              QString::fromUtf8("Du måste stäng av anslutning till styrningen "
                                                "innan uppdatering kan ske."),
                              this);
            return;
        }
        // From here on the link is off: the command keeps its own loops.
        if (!TMessageBox::AskAndWait(
                TKind::Warning,
                QString::fromUtf8(
                    "Är du säker på att du vill uppdatera programvaran i Styrningen ?"),
                this))
            return;
        // A new program may start from other parameters: the next connect
        // reads them all, so that a parameter file loaded afterwards is
        // compared with what the controller holds now.
        FLink->ReadAllAtNextConnect();
        TMessageBox::ShowAndWait(
            TKind::Information,
            QString::fromUtf8("1. Slå av strömmen till Styrningen.\n\r2. Kortslut JP3 "
                              "och Slå till strömmen\n\r3. Ta bort kortslutningen "
                              "på JP3"),
            this);
        OpenDialog1->FileName.clear();
        if (!OpenDialog1->Execute(this))
            return;
        const QString fileName = OpenDialog1->FileName;
        auto form = std::make_unique<TDownLoadForm>(this);
        form->setWindowTitle(QStringLiteral("DownLoad ") + fileName);
        form->ApdComPort1->SetBaud(ComPort1->Baud());
        form->ApdComPort1->SetComNumber(ComPort1->ComNumber());
        form->FAddressLimit = 16384;     // the file's records are checked against it
        form->LoadProgramFile(fileName); // a file that cannot be read ends here, shown
        form->OnRunEnded = [events = QPointer(FEvents), fileName](const QString& result) {
            if (events)
                events->ProgramUpdated(QFileInfo(fileName).fileName(), result);
        };
        // The dialog frees itself when it closes.
        form.release()->exec();
    });
}
