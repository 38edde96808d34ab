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
#include "tlineeditbox.h"
#include "tlinkconnection.h"
#include "tlivelogs.h"
#include "tlogcommands.h"
#include "tmessagebox.h"
#include "tparameterreviewdialog.h"
#include "tpollscheduler.h"
#include "tprocessimage.h"
#include "tservicereportdialog.h"
#include "twindowevents.h"
#include "tzuiolist.h"
#include "sampletimes.h"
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

// One column of the page's rows, newest first.
QStringList Column(TFormMain& form, int column) {
    const TEventTableModel& model = form.Events().Page().Model();
    QStringList cells;
    for (int row = 0; row < model.rowCount(); ++row)
        cells << model.data(model.index(row, column), Qt::DisplayRole).toString();
    return cells;
}

// The type and text of the page's rows, newest first.
QStringList Rows(TFormMain& form) {
    const QStringList types = Column(form, TEventTableModel::kType);
    const QStringList texts = Column(form, TEventTableModel::kText);
    QStringList rows;
    for (qsizetype row = 0; row < types.size(); ++row)
        rows << types[row] + u'|' + texts[row];
    return rows;
}

// The link as connected, without a line: the events take the reads after it.
void Connected(TFormMain& form) {
    emit form.Link().Switched(true);
}

QDateTime theClock(QDate(2026, 12, 13), QTime(3, 0, 0));

// The place of a parameter key among the keys, and of its row in a report.
qsizetype KeyIndex(const char* key) {
    for (qsizetype i = 0; i < qsizetype(ParameterKeys().size()); ++i)
        if (QByteArrayView(ParameterKeys()[i].Key) == QByteArrayView(key))
            return i;
    return -1;
}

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
    TServiceReportDialog::Override = [](TReportVisit&) { return true; };
}

void TestWindowEvents::cleanup() {
    TFileDialog::ExecuteOverride = nullptr;
    TMessageBox::Override = nullptr;
    TParameterReviewDialog::ConfirmOverride = nullptr;
    TServiceReportDialog::Override = nullptr;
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

    TZuIO* point = form.Image().Point(QStringLiteral("T1"));
    TZuIO* out1 = form.Image().Point(QStringLiteral("Out1"));
    const auto answer = [&form](TZuIO* written, const char* reply) {
        form.IOList()->UnpackMsg(reply, written);
        form.Link().Scheduler().OnWriteAnswered(written);
    };

    ui.Edit7->selectAll();
    QTest::keyClicks(ui.Edit7, QStringLiteral("10"));
    QTest::keyClick(ui.Edit7, Qt::Key_Return);
    QVERIFY(Rows(form).isEmpty()); // not the controller's yet
    answer(point, "M0098");        // 9,97
    QTest::mouseClick(ui.Led13, Qt::LeftButton);
    answer(out1, "A08");
    QTemporaryDir folder;
    chosenFile = folder.filePath(QStringLiteral("param.Txt"));
    WriteFile(chosenFile, "[PARAMETRAR]\r\nT1=2\r\n");
    ui.LaddaParametrar1->trigger();
    QCOMPARE(Rows(form).size(), 2);
    // The controller keeps another value than the one written.
    answer(point, "M0020");

    QCOMPARE(Rows(form),
             (QStringList{QStringLiteral("Skrivning|") + t1 +
                              QString::fromUtf8(": 9,97 → 1,97 (parameterfil) – svaret blev 2,1"),
                          QStringLiteral("Skrivning|") + skruv + QString::fromUtf8(": 0 → 1 (lampa)"),
                          QStringLiteral("Skrivning|") + t1 +
                              QString::fromUtf8(": 6,56 → 9,97 (inmatning)")}));
    QVERIFY(form.Events().History().At(2).ReplyDiffered);
    QVERIFY(!form.Events().History().At(0).ReplyDiffered);
}

// A value typed while disconnected is the controller's only once its write
// is answered: until then it is no event, and the report shows it waiting.
void TestWindowEvents::writeTypedWhileDisconnectedWaits() {
    LocaleScope swedish(SwedishLocale());
    TFormMain form;
    Connected(form);
    const qsizetype row = KeyIndex("TempSet");
    TZuIO& setPoint = ParameterPoint(form.Image(), ParameterKeys()[row]);
    form.IOList()->UnpackMsg(setPoint.MsgCode() + QByteArray("02A8")); // 680
    emit form.Link().Switched(false);
    QLineEdit* box = TLineEditBox::LineEdit(setPoint);
    QVERIFY(box);
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("750"));
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(setPoint.Value(), 750);

    const auto reportRow = [&form, row] {
        const TServiceReportContent content = form.Events().ReportContent({});
        return content.Parameters[row];
    };
    QVERIFY(reportRow().Waiting);
    QCOMPARE(reportRow().Now, QStringLiteral("750"));
    QVERIFY(reportRow().Changed());
    const auto writes = [&form] {
        QStringList found;
        for (const QString& row : Rows(form))
            if (row.startsWith(QStringLiteral("Skrivning|")))
                found << row;
        return found;
    };
    QVERIFY(writes().isEmpty());

    theClock = theClock.addSecs(30);
    Connected(form);
    QVERIFY(writes().isEmpty());
    // The write's reply, as the poll takes it.
    form.IOList()->UnpackMsg(setPoint.MsgCode() + QByteArray("02EE"), &setPoint);
    form.Link().Scheduler().Done({&setPoint, setPoint.WriteMsg, TPollRequest::TKind::Write}, true);
    QCOMPARE(writes(), QStringList{QStringLiteral("Skrivning|") + box->accessibleName() +
                                   QString::fromUtf8(": 680 → 750 (inmatning)")});
    QCOMPARE(form.Events().History().At(form.Events().History().Count() - 1).Time, theClock);
    QVERIFY(!reportRow().Waiting);
}

// The first reads and the burner's figures are the connection's: after a
// reconnect (perhaps to another controller) they start again, and the
// report says which connection they cover.
void TestWindowEvents::figuresStartAgainAtEachConnection() {
    LocaleScope swedish(SwedishLocale());
    TFormMain form;
    Connected(form);
    const qsizetype row = KeyIndex("TempSet");
    TZuIO& setPoint = ParameterPoint(form.Image(), ParameterKeys()[row]);
    const auto burning = [&form] {
        form.IOList()->UnpackMsg("C01"); // the photo cell
        form.IOList()->UnpackMsg("A20"); // the rotor
        form.IOList()->UnpackMsg("e04"); // the fan
        form.IOList()->UnpackMsg("Y01"); // heat called for
    };
    for (int i = 0; i < 4; ++i) {
        burning();
        theClock = theClock.addSecs(1);
    }
    form.IOList()->UnpackMsg(setPoint.MsgCode() + QByteArray("02A8"));
    QVERIFY(form.Events().Statistics().Total().ObservedSeconds > 0);
    QCOMPARE(form.Events().ReportContent({}).Parameters[row].First, QStringLiteral("680"));

    emit form.Link().Switched(false);
    theClock = theClock.addSecs(60);
    const QDateTime second = theClock;
    Connected(form);
    QCOMPARE(form.Events().Statistics().Total().ObservedSeconds, 0.0);
    QVERIFY(form.Events().Statistics().Hours().isEmpty());
    TServiceReportContent content = form.Events().ReportContent({});
    QCOMPARE(content.Parameters[row].First, QString::fromUtf8("–"));
    QCOMPARE(content.ConnectedSince, second);
    form.IOList()->UnpackMsg(setPoint.MsgCode() + QByteArray("0258")); // the other one: 600
    content = form.Events().ReportContent({});
    QCOMPARE(content.Parameters[row].First, QStringLiteral("600"));
    QCOMPARE(content.Parameters[row].Now, QStringLiteral("600"));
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

namespace {

// A window that records the temperature log for three seconds from 03:00:00
// and `ms` milliseconds, with the alarm of the register value `alarm` in
// the second, and saves it to `path`.
void RecordAndSave(TFormMain& form, const QString& path, const char* alarm, int ms) {
    theClock = QDateTime(QDate(2026, 12, 13), QTime(3, 0, 0, ms));
    Connected(form);
    form.IOList()->UnpackMsg("f00");
    form.Form().CheckBoxLoggaTemp->setChecked(true);
    for (int i = 0; i < 3; ++i) {
        form.Image().Point(QStringLiteral("Temperatur"))->UpdateWithNoEvent(600 + i);
        if (i == 1)
            form.IOList()->UnpackMsg(alarm);
        MeasuredTick(form);
        theClock = theClock.addSecs(1);
    }
    chosenFile = path;
    bool saved = false;
    form.TempLog().Save([&saved](bool done) { saved = done; });
    QTRY_VERIFY(saved);
}

} // namespace

// A saved log carries the events of its time span as header lines; read
// into another window they are on its page, and the rows are as ever.
void TestWindowEvents::eventsTravelWithTheLog() {
    LocaleScope swedish(SwedishLocale());
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("natt.Log"));
    {
        TFormMain form;
        RecordAndSave(form, path, "f04", 0); // Pellets Slut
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

// A log saved in this run and read back brings its events again: each is
// the run's own and counted once (the file keeps whole seconds, the run
// milliseconds); the report lists the alarm once.
void TestWindowEvents::readingBackTheSameLogCountsEachEventOnce() {
    LocaleScope swedish(SwedishLocale());
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("samma.Log"));
    TFormMain form;
    RecordAndSave(form, path, "f10", 640); // Maxtemperatur, live times with ms
    const QStringList before = Rows(form);
    QCOMPARE(before.size(), 2);

    for (int twice = 0; twice < 2; ++twice) {
        chosenFile = path;
        QTest::mouseClick(form.Form().ButtonGetTempLoggFromFile, Qt::LeftButton);
        QTRY_COMPARE(form.Logs().TemperatureSeries().first()->Count(), 3);
        QCOMPARE(Rows(form), before);
    }
    QCOMPARE(Column(form, TEventTableModel::kSource), (QStringList{QString(), QString()}));
    const TServiceReportContent content = form.Events().ReportContent({});
    QCOMPARE(content.Events.size(), 2);
    QCOMPARE(content.FileEvents, 0);
}

// A log of another run read into this one: its events are on the page,
// marked as the file's, and the report leaves them out and says so.
void TestWindowEvents::aLoadedLogsEventsAreTheFiles() {
    LocaleScope swedish(SwedishLocale());
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("annan.Log"));
    {
        TFormMain form;
        RecordAndSave(form, path, "f10", 640); // Maxtemperatur, live times with ms
    }
    TFormMain other;
    theClock = QDateTime(QDate(2026, 12, 14), QTime(9, 0, 0));
    Connected(other);
    chosenFile = path;
    QTest::mouseClick(other.Form().ButtonGetTempLoggFromFile, Qt::LeftButton);
    QTRY_COMPARE(Rows(other).size(), 3);
    QVERIFY(Rows(other).first().startsWith(QString::fromUtf8("Förbindelse|Ansluten till ")));
    QCOMPARE(Column(other, TEventTableModel::kSource),
             (QStringList{QString(), TEventTableModel::FileSource(), TEventTableModel::FileSource()}));

    // The file kept its samples' times: the readout has the clock, and the
    // alarm is marked at its sample; this run's later alarm is not on it.
    const TSampleTimes& times = other.Logs().TemperatureTimes();
    QCOMPARE(times.At(0), std::optional(QDateTime(QDate(2026, 12, 13), QTime(3, 0, 0))));
    QCOMPARE(times.At(2), std::optional(QDateTime(QDate(2026, 12, 13), QTime(3, 0, 2))));
    auto* marks = dynamic_cast<TEventMarks*>(other.Form().Chart1->Marks());
    QVERIFY(marks);
    QCOMPARE(marks->EventsAt(1).size(), 1);
    QCOMPARE(marks->EventsAt(1).first().Text, QStringLiteral("Larm: Maxtemperatur"));
    other.IOList()->UnpackMsg("f00");
    other.IOList()->UnpackMsg("f04");
    QCOMPARE(Rows(other).first(), QStringLiteral("Larm|Larm: Pellets Slut"));
    QCOMPARE(marks->Count(), 2); // the alarm from the history and from the file, at one sample
    QCOMPARE(marks->EventsAt(2).size(), 0);

    const TServiceReportContent content = other.Events().ReportContent({});
    QCOMPARE(content.Events.size(), 2);
    QVERIFY(content.Events.first().Text.startsWith(QString::fromUtf8("Ansluten till ")));
    QCOMPARE(content.FileEvents, 2);

    // Its header holds the times, once for the run of three samples.
    QVERIFY(FileBytes(path).contains("!;Provtider;0;3;2026-12-13 03:00:00\r\n"));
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
    TReportVisit offered1;
    TServiceReportDialog::Override = [&offered1](TReportVisit& visit) {
        offered1 = visit;
        visit = {QStringLiteral("Anna Berg"), QStringLiteral("Storgatan 1, Ulricehamn"),
                 QStringLiteral("Per Lind")};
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
          "Larm: Pellets Slut", "Sedan", "anslutning", "Temperatur/Matning", "Sekvensdiagram",
          "gäller anslutningen från 2026-12-13 03:00:00", "Sida 1 av ", "Tändningar", "Skruvtid",
          "Misslyckade", "Slocknade", "Kund: Anna Berg", "Anläggning: Storgatan 1, Ulricehamn",
          "Tekniker: Per Lind", "Servicerapport – Anna Berg – Storgatan 1, Ulricehamn – "})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    // Parameters by their captions with their units: the set point's row,
    // first read 65, now 70; an unchanged one alike.
    const auto row = [](QLineEdit* box, const char* values) {
        return QRegularExpression(QRegularExpression::escape(box->accessibleName()) +
                                  QString::fromUtf8(values));
    };
    QVERIFY2(text.contains(row(form.Form().EditTempSetpoint, "\\s+°C\\s+65\\s+70")),
             qPrintable(text.left(3000)));
    QVERIFY(text.contains(row(form.Form().EditMaxTid, "\\s+\\S+\\s+65\\s+65")));
    QVERIFY(!text.contains(QStringLiteral("TempSet")));
    // Every page numbered, of as many as there are (two charts after the text).
    const qsizetype pages = text.count(u'\f') + (text.endsWith(u'\f') ? 0 : 1);
    QVERIFY(pages >= 3);
    for (int page = 1; page <= pages; ++page)
        QVERIFY2(text.contains(QStringLiteral("Sida %1 av %2").arg(page).arg(pages)),
                 qPrintable(QString::number(page)));

    // The operating time runs by itself: a new value is no change to mark.
    const qsizetype drift = KeyIndex("DriftTid");
    form.IOList()->UnpackMsg(ParameterPoint(form.Image(), ParameterKeys()[drift]).MsgCode() +
                             QByteArray("0050"));
    const TServiceReportContent content = form.Events().ReportContent({});
    QVERIFY(content.Parameters[drift].First != content.Parameters[drift].Now);
    QVERIFY(!content.Parameters[drift].Changed());
    QVERIFY(content.Parameters[KeyIndex("TempSet")].Changed());

    // The visit is offered again within the run; the technician in the next
    // run too, and a cancelled dialog makes no report.
    QCOMPARE(offered1.Technician, QString());
    TReportVisit offered2;
    TServiceReportDialog::Override = [&offered2](TReportVisit& visit) {
        offered2 = visit;
        return false;
    };
    QFile::remove(folder.filePath(QStringLiteral("rapport.pdf")));
    command->trigger();
    QCOMPARE(offered2.Customer, QStringLiteral("Anna Berg"));
    TFormMain next;
    next.findChild<QAction*>(QStringLiteral("Servicerapport1"))->trigger();
    QCOMPARE(offered2.Customer, QString());
    QCOMPARE(offered2.Technician, QStringLiteral("Per Lind"));
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("rapport.pdf"))));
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
        if (i == 2) {
            QTest::mouseClick(form.Form().Led13, Qt::LeftButton);
            TZuIO* out1 = form.Image().Point(QStringLiteral("Out1"));
            form.IOList()->UnpackMsg("A08", out1);
            form.Link().Scheduler().OnWriteAnswered(out1);
        }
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
