#include "tst_windowevents.h"

#include "measuredtick.h"
#include "parameterkeys.h"
#include "tchart.h"
#include "testsupport.h"
#include "teventmarks.h"
#include "teventspage.h"
#include "teventtablemodel.h"
#include "tfiledialogs.h"
#include "tformmain.h"
#include "tled.h"
#include "tlinkconnection.h"
#include "tlivelogs.h"
#include "tlogcommands.h"
#include "tmessagebox.h"
#include "tparameterreviewdialog.h"
#include "tpollscheduler.h"
#include "tprocessimage.h"
#include "twindowevents.h"
#include "tzuiolist.h"
#include "ui_tformmain.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString chosenFile;

// The texts of the page's rows, newest first.
QStringList Rows(TFormMain& form) {
    const TEventTableModel& model = form.Events().Page().Model();
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows << model.data(model.index(row, 1), Qt::DisplayRole).toString() + u'|' +
                    model.data(model.index(row, 2), Qt::DisplayRole).toString();
    return rows;
}

// The link as connected, without a line: the events take the reads after it.
void Connected(TFormMain& form) {
    emit form.Link().Switched(true);
}

QDateTime theClock(QDate(2026, 12, 13), QTime(3, 0, 0));

} // namespace

void TestWindowEvents::init() {
    chosenFile.clear();
    theClock = QDateTime(QDate(2026, 12, 13), QTime(3, 0, 0));
    TFormMain::Now = [] { return theClock; };
    TFileDialog::ExecuteOverride = [](TFileDialog& dialog) {
        dialog.FileName = chosenFile;
        return !chosenFile.isEmpty();
    };
    TMessageBox::Override = [](TMessageBox::TKind, const QString&, bool) { return true; };
    TParameterReviewDialog::ConfirmOverride = [](const QList<TParameterRow>&) { return true; };
}

void TestWindowEvents::cleanup() {
    TFileDialog::ExecuteOverride = nullptr;
    TMessageBox::Override = nullptr;
    TParameterReviewDialog::ConfirmOverride = nullptr;
    TFormMain::Now = [] { return QDateTime::currentDateTime(); };
}

// A typed value, a lamp click and a parameter file each give a write with
// the box's caption, old -> new as the box shows them, and the source; a
// reply with another value than the one written is marked.
void TestWindowEvents::writesShowWhereTheyCameFrom() {
    LocaleScope swedish(SwedishLocale());
    TFormMain form;
    Ui::TFormMain& ui = form.Form();
    QCOMPARE(ui.PageControl1->tabText(3), QString::fromUtf8("Händelser"));
    form.IOList()->UnpackMsg("M0064"); // T1 reads 6,56
    form.IOList()->UnpackMsg("A00");   // Out1: all off
    const QString t1 = ui.Edit7->accessibleName();
    const QString skruv = ui.Led13->accessibleName();
    QVERIFY(!t1.isEmpty() && !skruv.isEmpty());

    ui.Edit7->selectAll();
    QTest::keyClicks(ui.Edit7, QStringLiteral("10"));
    QTest::keyClick(ui.Edit7, Qt::Key_Return);
    QTest::mouseClick(ui.Led13, Qt::LeftButton);
    QTemporaryDir folder;
    chosenFile = folder.filePath(QStringLiteral("param.Txt"));
    WriteFile(chosenFile, "[PARAMETRAR]\r\nT1=2\r\n");
    ui.LaddaParametrar1->trigger();

    QCOMPARE(
        Rows(form),
        (QStringList{
            QStringLiteral("Skrivning|") + t1 + QString::fromUtf8(": 9,97 → 1,97 (parameterfil)"),
            QStringLiteral("Skrivning|") + skruv + QString::fromUtf8(": 0 → 1 (lampa)"),
            QStringLiteral("Skrivning|") + t1 + QString::fromUtf8(": 6,56 → 9,97 (inmatning)")}));

    // The controller keeps another value than the one written.
    TZuIO* point = form.Image().Point(QStringLiteral("T1"));
    form.IOList()->UnpackMsg("M0020", point);
    form.Link().Scheduler().OnWriteAnswered(point);
    QCOMPARE(Rows(form).first(), QStringLiteral("Skrivning|") + t1 +
                                     QString::fromUtf8(": 9,97 → 1,97 (parameterfil) – svaret "
                                                       "blev 2,1"));
    QVERIFY(form.Events().History().At(2).ReplyDiffered);
}

// An alarm bit the controller sets and clears appears twice, by its
// caption; one lit at connecting is reported once.
void TestWindowEvents::alarmBitAppearsAndClears() {
    TFormMain form;
    Connected(form);
    form.IOList()->UnpackMsg("f01"); // Förregling lit at connecting
    form.IOList()->UnpackMsg("f05"); // Pellets Slut
    form.IOList()->UnpackMsg("f01");
    QStringList rows = Rows(form);
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows.mid(0, 3), (QStringList{QString::fromUtf8("Larm|Larm upphört: Pellets Slut"),
                                          QStringLiteral("Larm|Larm: Pellets Slut"),
                                          QStringLiteral("Larm|Larm aktivt vid anslutning: ") +
                                              QString::fromUtf8("Förregling")}));
    QVERIFY(rows.last().startsWith(QString::fromUtf8("Förbindelse|Ansluten till COM")));
}

void TestWindowEvents::filterShowsOneType() {
    TFormMain form;
    Connected(form);
    form.IOList()->UnpackMsg("f00");
    form.IOList()->UnpackMsg("f04");
    auto* filter = form.findChild<QComboBox*>(QStringLiteral("ComboEventType"));
    QVERIFY(filter);
    QCOMPARE(Rows(form).size(), 2);
    filter->setCurrentText(QStringLiteral("Larm"));
    QCOMPARE(Rows(form), QStringList{QStringLiteral("Larm|Larm: Pellets Slut")});
    form.IOList()->UnpackMsg("f00"); // a new one of the type shown appears at the top
    QCOMPARE(Rows(form).size(), 2);
    filter->setCurrentText(QString::fromUtf8("Förbindelse"));
    QCOMPARE(Rows(form).size(), 1);
    filter->setCurrentIndex(0);
    QCOMPARE(Rows(form).size(), 3);
}

// A saved log carries the events of its time span as header lines; read
// into another window they are on its page, and the rows are as ever.
void TestWindowEvents::eventsTravelWithTheLog() {
    LocaleScope swedish(SwedishLocale());
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("natt.Log"));
    {
        TFormMain form;
        Connected(form);
        form.IOList()->UnpackMsg("f00");
        form.Form().CheckBoxLoggaTemp->setChecked(true);
        for (int i = 0; i < 3; ++i) {
            form.Image().Point(QStringLiteral("Temperatur"))->UpdateWithNoEvent(600 + i);
            if (i == 1)
                form.IOList()->UnpackMsg("f04");
            MeasuredTick(form);
            theClock = theClock.addSecs(1);
        }
        chosenFile = path;
        bool saved = false;
        form.TempLog().Save([&saved](bool done) { saved = done; });
        QTRY_VERIFY(saved);
    }
    const QByteArray bytes = FileBytes(path);
    QVERIFY2(bytes.contains("!;H\xE4ndelse;2026-12-13 03:00:01;Larm;Larm: Pellets Slut\r\n"),
             bytes.constData());
    QCOMPARE(bytes.count("!;H\xE4ndelse;"), 2); // the connect at 03:00:00 and the alarm

    TFormMain other;
    chosenFile = path;
    QTest::mouseClick(other.Form().ButtonGetTempLoggFromFile, Qt::LeftButton);
    QTRY_COMPARE(Rows(other).size(), 2);
    QCOMPARE(Rows(other).first(), QStringLiteral("Larm|Larm: Pellets Slut"));
    QCOMPARE(other.Logs().TemperatureSeries().first()->Count(), 3);
}

void TestWindowEvents::exportWritesTheShownEvents() {
    LocaleScope swedish(SwedishLocale());
    TFormMain form;
    Connected(form);
    form.IOList()->UnpackMsg("f00");
    form.IOList()->UnpackMsg("f04");
    QTemporaryDir folder;
    chosenFile = folder.filePath(QStringLiteral("händelser.csv"));
    form.findChild<QComboBox*>(QStringLiteral("ComboEventType"))
        ->setCurrentText(QStringLiteral("Larm"));
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("ButtonExportEventsCsv")),
                      Qt::LeftButton);
    QTRY_VERIFY(QFile::exists(chosenFile));
    QCOMPARE(FileBytes(chosenFile), QByteArray("\xEF\xBB\xBFTid;Typ;H\xC3\xA4ndelse\r\n"
                                               "2026-12-13 03:00:00;Larm;Larm: Pellets Slut\r\n"));
}

namespace {

// The text of a PDF as pdftotext lays it out.
QString PdfText(const QString& pdf) {
    QProcess text;
    text.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")),
               {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    text.waitForFinished(30000);
    return QString::fromUtf8(text.readAllStandardOutput());
}

} // namespace

// "Servicerapport…" offers "Servicerapport <date>.pdf" and saves a PDF with
// the parameters as first read and as now, the events and the figures.
void TestWindowEvents::serviceReportHoldsTheVisit() {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    LocaleScope swedish(SwedishLocale());
    TFormMain form;
    Connected(form);
    for (const ParameterKey& key : ParameterKeys())
        form.IOList()->UnpackMsg(ParameterPoint(form.Image(), key).MsgCode() + QByteArray("0041"));
    form.IOList()->UnpackMsg("VKolvo 1.07");
    form.IOList()->UnpackMsg("f00");
    form.IOList()->UnpackMsg("f04");
    form.IOList()->UnpackMsg("U0046"); // the set point has changed since: 65 -> 70

    QTemporaryDir folder;
    QString offered;
    TFileDialog::ExecuteOverride = [&](TFileDialog& dialog) {
        offered = dialog.FileName;
        dialog.FileName = folder.filePath(QStringLiteral("rapport.pdf"));
        return true;
    };
    auto* command = form.findChild<QAction*>(QStringLiteral("Servicerapport1"));
    QVERIFY(command);
    command->trigger();
    QTRY_VERIFY(QFile::exists(folder.filePath(QStringLiteral("rapport.pdf"))));
    QCOMPARE(offered, QStringLiteral("Servicerapport 2026-12-13.pdf"));

    const QString text = PdfText(folder.filePath(QStringLiteral("rapport.pdf")));
    if (!qEnvironmentVariableIsEmpty("GLODRIK_KEEP_REPORT"))
        QFile::copy(folder.filePath(QStringLiteral("rapport.pdf")),
                    qEnvironmentVariable("GLODRIK_KEEP_REPORT"));
    for (const char* expected :
         {"Servicerapport", "Datum och tid: 2026-12-13 03:00:00", "Styrningens version: Kolvo 1.07",
          "Larm: Pellets Slut", "Sedan anslutning", "Temperatur/Matning", "Sekvensdiagram"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    // The set point's row: first read 65, now 70; an unchanged one alike.
    const QRegularExpression setPoint(QStringLiteral("TempSet\\s+65\\s+70"));
    QVERIFY2(text.contains(setPoint), qPrintable(text.left(3000)));
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("MaxTid\\s+65\\s+65"))));
}

// An alarm, a write and a lost line while both logs record are marked on
// both charts at their samples; the connect is not.
void TestWindowEvents::marksAppearOnBothCharts() {
    TFormMain form;
    Connected(form);
    form.IOList()->UnpackMsg("f00");
    form.Form().CheckBoxLoggaTemp->setChecked(true);
    form.Form().CheckBoxLoggaState->setChecked(true);
    for (int i = 0; i < 4; ++i) {
        if (i == 1)
            form.IOList()->UnpackMsg("f04");
        if (i == 2)
            QTest::mouseClick(form.Form().Led13, Qt::LeftButton);
        MeasuredTick(form);
        theClock = theClock.addSecs(1);
    }
    form.Events().LineLost();
    for (TChart* chart : {form.Form().Chart1, form.Form().Chart2}) {
        auto* marks = dynamic_cast<TEventMarks*>(chart->Marks());
        QVERIFY(marks);
        QCOMPARE(marks->Count(), 3);
        QCOMPARE(marks->EventsAt(1).size(), 1);
        QCOMPARE(marks->EventsAt(1).first().Text, QStringLiteral("Larm: Pellets Slut"));
        QCOMPARE(marks->EventsAt(2).first().Type, TEventType::Skrivning);
        QCOMPARE(marks->EventsAt(0).size(), 0); // the connect has no mark
        QCOMPARE(marks->EventsAt(3).last().Text, QString::fromUtf8("Förbindelsen bröts"));
    }
}
