/*
 * Drives the main form's logging commands with every dialog and message box replaced by hooks, so
 * no window waits for a user. init installs hooks that record each message box and error box text
 * in shown, and answer each file dialog with chosenFile while noting its filter and earlier name
 * in filtersAtOpen; cleanup removes them. Each test sets process image points or series, runs
 * MeasuredTick or clicks a button, and then compares series columns, labels, file bytes and the
 * recorded boxes. QtTest calls init before and cleanup after every test function, so no hook or
 * pinned clock carries over.
 */
#include "tst_logcommands.h"

#include "logfile.h"
#include "measuredtick.h"
#include "tchart.h"
#include "testsupport.h"
#include "tfiledialogs.h"
#include "tformmain.h"
#include "tglodrikapplication.h"
#include "tlinkconnection.h"
#include "tlivelogs.h"
#include "tmessagebox.h"
#include "tparameterreviewdialog.h"
#include "tprocessimage.h"
#include "ttransaction.h"
#include "tzuio.h"
#include "ui_tformmain.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Tests compare the whole list, so any box a command was not expected to raise makes the test
// fail.
QStringList shown; // message boxes and error boxes, in order
// Empty means the hooked dialog is cancelled, because ExecuteOverride returns false for an empty
// name.
QString chosenFile;
// Each entry is the dialog's filter followed by the file name it held when opened, in brackets;
// "[]" shows it was opened with an empty name.
QStringList filtersAtOpen;
// Kept so cleanup can put back the application's own error box handler after init replaces it.
std::function<void(const QString&, const QString&)> previousErrorBox;

// The filters the shared dialogs must hold again after each command; the tests compare them
// character for character.
const QString kSaveFilter = QStringLiteral("*.Log|*.Log|*.Seq|*.Seq|AllFiles *.*|*.*");
const QString kOpenFilter = QStringLiteral("*.Log|*.Log|*Seq|*.Seq|AllFiles *.*|*.*");
const QString kProgramFilter = QStringLiteral("Hexfiles (*.Hex)|*.Hex");

// Sets the point's value with UpdateWithNoEvent, so the value is only seen by code that reads the
// point later, such as a tick.
void SetPoint(TFormMain& form, const char* title, int value) {
    form.Image().Point(QString::fromUtf8(title))->UpdateWithNoEvent(value);
}

// Reads the Y values in index order, so whole logs can be compared in one QCOMPARE.
QList<double> Column(const TLogSeries* series) {
    QList<double> values;
    for (int i = 0; i < series->Count(); ++i)
        values << series->YValue(i);
    return values;
}

// One column per series, in the order the series are given.
QList<QList<double>> Columns(const QList<TLogSeries*>& series) {
    QList<QList<double>> columns;
    for (const TLogSeries* one : series)
        columns << Column(one);
    return columns;
}

} // namespace

void TestLogCommands::init() {
    shown.clear();
    chosenFile.clear();
    filtersAtOpen.clear();
    // Records the text and returns true, so every question a command asks is answered yes.
    TMessageBox::Override = [](TMessageBox::TKind, const QString& text, bool) {
        shown << text;
        return true;
    };
    TFileDialog::ExecuteOverride = [](TFileDialog& dialog) {
        // The filter and name are recorded before the name is replaced, which shows what the
        // command itself put into the dialog.
        filtersAtOpen << dialog.Filter + QStringLiteral(" [") + dialog.FileName + u']';
        dialog.FileName = chosenFile;
        return !chosenFile.isEmpty();
    };
    // Saved before it is replaced; cleanup restores it.
    previousErrorBox = TGlodrikApplication::ErrorBox;
    TGlodrikApplication::ErrorBox = [](const QString&, const QString& text) {
        shown << QStringLiteral("error box: ") + text;
    };
    // The review of a parameter file is answered "Skriv till styrningen".
    TParameterReviewDialog::ConfirmOverride = [](const QList<TParameterRow>&) { return true; };
}

void TestLogCommands::cleanup() {
    TMessageBox::Override = nullptr;
    TFileDialog::ExecuteOverride = nullptr;
    TPrintDialog::ExecuteOverride = nullptr;
    TParameterReviewDialog::ConfirmOverride = nullptr;
    TGlodrikApplication::ErrorBox = previousErrorBox;
    // Several tests pin the clock, so it is reset to the real time here.
    TFormMain::Now = [] { return QDateTime::currentDateTime(); };
}

// The raw integrator is plotted as a signed 16-bit value: 65535 is 0xFFFF, which is -1; 32768 is
// 0x8000, which is -32768; and 0x1FFFE keeps only 0xFFFE, which is -2.
void TestLogCommands::tickSamplesInOrder_data() {
    QTest::addColumn<int>("integrator");
    QTest::addColumn<double>("plotted");
    QTest::newRow("positive") << 1200 << 1200.0;
    QTest::newRow("65535 is -1") << 65535 << -1.0;
    QTest::newRow("32768 is the lowest") << 32768 << -32768.0;
    QTest::newRow("only the low 16 bits") << 0x1FFFE << -2.0;
    QTest::newRow("never received") << 0 << 0.0;
}

// One tick with both logs switched on appends exactly one sample to each series. The temperature
// columns are Temperatur, Matning, the plotted integrator and FotoProcent; the sequence log holds
// TermoState and FotoState, then four 0 or 1 values taken from single bits of Out1, Out2 and
// PortC.
void TestLogCommands::tickSamplesInOrder() {
    QFETCH(int, integrator);
    QFETCH(double, plotted);
    TFormMain form;
    Ui::TFormMain& ui = form.Form();
    SetPoint(form, "Temperatur", 612);
    SetPoint(form, "Matning", 45);
    SetPoint(form, "IntegratorIntern", integrator);
    SetPoint(form, "TermoState", 2); // plotted as it is, outside its band
    SetPoint(form, "FotoState", 1);
    SetPoint(form, "Out1", 1 << 3); // screw on, rotor off
    SetPoint(form, "Out2", 1 << 1); // damper on
    SetPoint(form, "PortC", 1 << 2 | 1 << 5);
    TTransaction& transaction = form.Link().Transaction();
    transaction.FotoProcent = 35;
    transaction.FreqCount = 12;
    ui.CheckBoxLoggaTemp->setChecked(true);
    ui.CheckBoxLoggaState->setChecked(true);

    MeasuredTick(form);

    using Columns = QList<QList<double>>;
    QCOMPARE(::Columns(form.Logs().TemperatureSeries()), (Columns{{612}, {45}, {plotted}, {35}}));
    QCOMPARE(::Columns(form.Logs().SequenceSeries()), (Columns{{2}, {1}, {1}, {0}, {1}, {1}}));
    QCOMPARE(ui.LabelFotoProcent->text(), QStringLiteral("35%"));
    QCOMPARE(ui.LabelFreq->text(), QStringLiteral("12 Hz"));
    // The tick resets the frequency counter after showing it, but leaves FotoProcent as it was.
    QCOMPARE(transaction.FreqCount, 0);
    QCOMPARE(transaction.FotoProcent, 35); // kept for the next block
}

// With neither logging box checked, each tick still refreshes both labels and clears FreqCount,
// and nothing is logged. A rate of 0 checks that "0 Hz" is shown too.
void TestLogCommands::tickWithoutLoggingRefreshesLabels() {
    TFormMain form;
    Ui::TFormMain& ui = form.Form();
    TTransaction& transaction = form.Link().Transaction();
    for (int rate : {9, 0, 14}) {
        transaction.FreqCount = rate;
        transaction.FotoProcent = rate * 5;
        MeasuredTick(form);
        QCOMPARE(ui.LabelFreq->text(), QString::number(rate) + QStringLiteral(" Hz"));
        QCOMPARE(ui.LabelFotoProcent->text(), QString::number(rate * 5) + u'%');
        QCOMPARE(transaction.FreqCount, 0);
    }
    for (const TLogSeries* series : form.Logs().TemperatureSeries() + form.Logs().SequenceSeries())
        QCOMPARE(series->Count(), 0);
}

// Erasing clears only its own log, ends the zoom and keeps both the memo and logging switched on,
// so the next sample starts again at key 0.
void TestLogCommands::eraseAndPauseKeepIndicesContiguous() {
    TFormMain form;
    Ui::TFormMain& ui = form.Form();
    const TLogSeries* temp = form.Logs().TemperatureSeries().constFirst();
    const TLogSeries* termostat = form.Logs().SequenceSeries().constFirst();
    ui.CheckBoxLoggaTemp->setChecked(true);
    ui.CheckBoxLoggaState->setChecked(true);
    ui.MemoTemp->setPlainText(QStringLiteral("kvar"));
    for (int i = 0; i < 3; ++i)
        MeasuredTick(form);
    // A narrowed x range stands for a zoom by the user.
    ui.Chart1->xAxis->setRange(1, 2); // the user zoomed
    QTest::mouseClick(ui.ButtonRaderaTemp, Qt::LeftButton);
    QCOMPARE(temp->Count(), 0);
    QCOMPARE(termostat->Count(), 3); // the other log is left alone
    QVERIFY(!ui.Chart1->Zoomed());
    QCOMPARE(ui.MemoTemp->toPlainText(), QStringLiteral("kvar"));
    QVERIFY(ui.CheckBoxLoggaTemp->isChecked());
    MeasuredTick(form);
    // The graph is read after a replot, once it has taken up the series.
    ui.Chart1->replot();
    const QCPGraph* tempGraph = ui.Chart1->Series().constFirst()->Graph();
    QCOMPARE(tempGraph->data()->size(), 1);
    QCOMPARE(tempGraph->data()->at(0)->key, 0.0);

    // A pause leaves no gap.
    ui.CheckBoxLoggaState->setChecked(false);
    MeasuredTick(form);
    MeasuredTick(form);
    ui.CheckBoxLoggaState->setChecked(true);
    MeasuredTick(form);
    QCOMPARE(termostat->Count(), 5);
    ui.Chart2->replot();
    const QCPGraph* termostatGraph = ui.Chart2->Series().constFirst()->Graph();
    QCOMPARE((termostatGraph->data()->constEnd() - 1)->key, 4.0); // the last point drawn

    QTest::mouseClick(ui.ButtonRaderaState, Qt::LeftButton);
    QCOMPARE(termostat->Count(), 0);
}

// The clock and the Swedish locale are pinned, so the whole file can be compared byte for byte:
// "!" header lines, one line per parameter, the memo lines behind "#", and then one ";" separated
// row per sample, each line ending in CRLF.
void TestLogCommands::savesTheKnownFileByteForByte() {
    LocaleScope swedish(SwedishLocale());
    TFormMain form;
    Ui::TFormMain& ui = form.Form();
    TFormMain::Now = [] { return QDateTime(QDate(2003, 5, 14), QTime(13, 45, 10)); };
    SetPoint(form, "T1", 915);
    // Each parameter line is written as it is converted for saving: the raw 915 of T1 appears as
    // 59,96544 with the Swedish decimal comma, and EEMaxtid appears as MaxTid = 180.
    SetPoint(form, "EEMaxtid", 180);
    ui.MemoTemp->setPlainText(QStringLiteral("Ny skruv monterad"));
    const QList<TLogSeries*>& series = form.Logs().TemperatureSeries();
    // Two samples, each written to all four temperature series.
    for (const QList<double>& row : {QList<double>{612, 45, -12, 35}, {613, 45, -10, 35}})
        for (int i = 0; i < 4; ++i)
            series[i]->AddY(row[i]);
    QTemporaryDir folder;
    chosenFile = folder.filePath(QStringLiteral("prov.Log"));

    QTest::mouseClick(ui.ButtonSaveTempLoggToFile, Qt::LeftButton);

    QCOMPARE(shown, QStringList());
    // The dialog is opened once, showing only the temperature log filter and an empty name;
    // afterwards SaveDialog1 holds the shared filter again.
    QCOMPARE(filtersAtOpen, QStringList{QStringLiteral("TemperaturLogg(*.Log)|*.Log []")});
    const QStringList keys = {"T1 = 59,96544",
                              "T2 = 0",
                              "T2B = 0",
                              "T3 = 0",
                              "T4 = 0",
                              "Periodtid = 0",
                              "T7 = 0",
                              "T8 = 0",
                              "VMax = 0",
                              "VTill = 0",
                              "Reduceringstid = 0",
                              "N_FelInnanLarm = 0",
                              "TempSet = 0",
                              "PulsKvotMax = 0",
                              "PulsKvotMin = 0",
                              "Reduceringsprocent = 0",
                              "DriftTid = 0",
                              "DriftGrans = 0",
                              "PT = 0",
                              "PN = 0",
                              "Integrator = 0",
                              "LarmMask = 0",
                              "LarmTemp = 0",
                              "MaxTid = 180"};
    QByteArray expected = "!;Datum:2003-05-14 13:45:10\r\n!;Kolvo Version:\r\n![Parametrar]\r\n";
    for (const QString& key : keys)
        expected += "!" + key.toLatin1() + "\r\n";
    expected += "#Ny skruv monterad\r\n612;45;-12;35\r\n613;45;-10;35\r\n";
    QCOMPARE(FileBytes(chosenFile), expected);
    QCOMPARE(form.SaveDialog1->Filter, kSaveFilter);
}

// For each log, the memo text and 50 samples are saved, wiped and then read back from that file,
// which must restore both exactly.
void TestLogCommands::saveThenReadRestoresLogAndText() {
    LocaleScope swedish(SwedishLocale());
    TFormMain form;
    Ui::TFormMain& ui = form.Form();
    // The text has lines that begin with "#" and "!", an empty line and a semicolon, all of which
    // the file format itself uses.
    const QString text = QString::fromUtf8("Första raden\n#börjar med brädgård\n!som ett huvud\n\n"
                                           "efter en tom rad; med semikolon\n");
    struct Log {
        QPlainTextEdit* Memo;
        QList<TLogSeries*> Series;
        QPushButton* Save;
        QPushButton* Read;
    };
    const Log logs[] = {
        {ui.MemoTemp, form.Logs().TemperatureSeries(), ui.ButtonSaveTempLoggToFile,
         ui.ButtonGetTempLoggFromFile},
        {ui.MemoState, form.Logs().SequenceSeries(), ui.ButtonSaveStateLoggToFile,
         ui.ButtonGetStateLoggFromFile},
    };
    QTemporaryDir folder;
    int n = 0;
    for (const Log& log : logs) {
        log.Memo->setPlainText(text);
        for (int i = 0; i < 50; ++i)
            for (int s = 0; s < log.Series.size(); ++s)
                log.Series[s]->AddY(s == 0 ? 600.25 + i * 0.125 : (i * 7 + s) % 3 - 1);
        const auto written = Columns(log.Series);
        chosenFile = folder.filePath(QStringLiteral("log%1").arg(++n));
        QTest::mouseClick(log.Save, Qt::LeftButton);
        for (TLogSeries* series : log.Series)
            series->Clear();
        // Clearing the series and replacing the memo first means that only the read can make the
        // comparison pass.
        log.Memo->setPlainText(QStringLiteral("skrivs över"));

        QTest::mouseClick(log.Read, Qt::LeftButton);
        QCOMPARE(shown, QStringList());
        QCOMPARE(Columns(log.Series), written);
        QCOMPARE(log.Memo->toPlainText(), text);
    }
}

// Each command is left by one of four ways: a cancelled save, a save onto a folder, a read of a
// missing file and a cancelled read. Each time the dialog must open with the command's own filter
// and an empty name, even though "förra" was left in it. Afterwards both shared dialogs must hold
// their usual filters again.
void TestLogCommands::dialogFiltersComeBackOnEveryWayOut() {
    TFormMain form;
    Ui::TFormMain& ui = form.Form();
    QTemporaryDir folder;
    const QString missing = folder.filePath(QStringLiteral("finns inte.Log"));
    const QString badTarget = folder.path(); // a folder cannot become a log file
    struct Way {
        QPushButton* Button;
        QString File;
        QString Filter;
    };
    const QString temp = QStringLiteral("TemperaturLogg(*.Log)|*.Log");
    const QString state = QStringLiteral("SekvensLogg(*.Seq)|*.Seq");
    const Way ways[] = {
        {ui.ButtonSaveTempLoggToFile, QString(), temp},
        {ui.ButtonSaveStateLoggToFile, badTarget, state},
        {ui.ButtonGetTempLoggFromFile, missing, temp},
        {ui.ButtonGetStateLoggFromFile, QString(), state},
    };
    for (const Way& way : ways) {
        filtersAtOpen.clear();
        chosenFile = way.File;
        form.SaveDialog1->FileName = QStringLiteral("förra");
        form.OpenDialog2->FileName = QStringLiteral("förra");
        QTest::mouseClick(way.Button, Qt::LeftButton);
        QCOMPARE(filtersAtOpen, QStringList{way.Filter + QStringLiteral(" []")});
        QCOMPARE(form.SaveDialog1->Filter, kSaveFilter);
        QCOMPARE(form.OpenDialog2->Filter, kOpenFilter);
    }
    // Only the two failed file operations raise a box; the two cancels raise nothing.
    QCOMPARE(shown.size(), 2); // the failed save and the failed read
    chosenFile.clear();
    // Loading a parameter file borrows OpenDialog1 in the same way and hands back its program
    // filter.
    ui.LaddaParametrar1->trigger();
    QCOMPARE(filtersAtOpen.constLast(), QStringLiteral("Parameterfil(*.Txt)|*.Txt []"));
    QCOMPARE(form.OpenDialog1->Filter, kProgramFilter);
}

// The log holds four unsaved samples, so reading first asks whether to replace it. After the yes,
// the missing file raises an error box and leaves both the samples and the memo as they were.
void TestLogCommands::unreadableFileLeavesTheLog() {
    TFormMain form;
    Ui::TFormMain& ui = form.Form();
    ui.CheckBoxLoggaTemp->setChecked(true);
    SetPoint(form, "Temperatur", 640);
    for (int i = 0; i < 4; ++i)
        MeasuredTick(form);
    ui.MemoTemp->setPlainText(QStringLiteral("osparad logg"));
    const auto before = Columns(form.Logs().TemperatureSeries());
    QTemporaryDir folder;
    chosenFile = folder.filePath(QStringLiteral("saknas.Log"));

    QTest::mouseClick(ui.ButtonGetTempLoggFromFile, Qt::LeftButton);

    // Asked first (the log is unsaved), answered Ja: the file cannot be opened.
    QCOMPARE(shown,
             (QStringList{QString::fromUtf8("Loggen är inte sparad. Ersätta den med loggen från "
                                            "filen?"),
                          QStringLiteral("error box: Cannot open file ") + chosenFile + u'.'}));
    QCOMPARE(Columns(form.Logs().TemperatureSeries()), before);
    QCOMPARE(ui.MemoTemp->toPlainText(), QStringLiteral("osparad logg"));
}

// Under a point locale "0,5" cannot be parsed. The old log, memo and zoom are already replaced by
// then: row 1 is read whole, and row 2 has added 0 and 1 to the first two series before reading
// stops, which gives the ragged columns below.
void TestLogCommands::badRowStopsReadingAfterReplacingTheLog() {
    LocaleScope point(PointLocale());
    TFormMain form;
    Ui::TFormMain& ui = form.Form();
    ui.MemoState->setPlainText(QStringLiteral("gammal"));
    form.Logs().SequenceSeries().constFirst()->AddY(9);
    ui.Chart2->xAxis->setRange(3, 4);
    QTemporaryDir folder;
    chosenFile = folder.filePath(QStringLiteral("svensk.Seq"));
    WriteFile(chosenFile, "!;Datum:x\r\n#ny\r\n1;0;1;0;1;0\r\n0;1;0,5;1;0;1\r\n1;1;1;1;1;1\r\n");

    QTest::mouseClick(ui.ButtonGetStateLoggFromFile, Qt::LeftButton);

    QCOMPARE(shown,
             QStringList{QStringLiteral("error box: '0,5' is not a valid floating point value.")});
    using Columns = QList<QList<double>>;
    QCOMPARE(::Columns(form.Logs().SequenceSeries()),
             (Columns{{1, 0}, {0, 1}, {1}, {0}, {1}, {0}}));
    QCOMPARE(ui.MemoState->toPlainText(), QStringLiteral("ny"));
    QVERIFY(!ui.Chart2->Zoomed());
}

// A folder with the target name makes the save fail with an error box, and no partial file is left
// next to it.
void TestLogCommands::failedSaveLeavesTheEarlierFile() {
    TFormMain form;
    Ui::TFormMain& ui = form.Form();
    QTemporaryDir folder;
    // Where the new file would have to go, a folder stands in the way.
    chosenFile = folder.filePath(QStringLiteral("upptagen.Log"));
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("upptagen.Log")));
    QTest::mouseClick(ui.ButtonSaveTempLoggToFile, Qt::LeftButton);
    QCOMPARE(shown,
             QStringList{QStringLiteral("error box: Cannot create file ") + chosenFile + u'.'});
    QVERIFY(QFileInfo(chosenFile).isDir());
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList()); // no fragment

    // A save over an earlier file replaces it without a question.
    shown.clear();
    chosenFile = folder.filePath(QStringLiteral("förra.Log"));
    WriteFile(chosenFile, "förra\r\n");
    form.Logs().TemperatureSeries().constFirst()->AddY(1);
    QTest::mouseClick(ui.ButtonSaveTempLoggToFile, Qt::LeftButton);
    QCOMPARE(shown, QStringList());
    QVERIFY(FileBytes(chosenFile).startsWith("!;Datum:"));
}

// The hooked print dialog is asked once per click; a cancel writes no PDF and a confirm writes
// one. If pdftotext is present, the first line of the printed text is checked: it holds the log's
// title, the print time and the version point.
void TestLogCommands::printingFollowsTheDialog() {
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    TFormMain::Now = [] { return QDateTime(QDate(2026, 12, 13), QTime(15, 40, 5)); };
    TFormMain form;
    Ui::TFormMain& ui = form.Form();
    form.Image().Point(QStringLiteral("Version"))->TextValue = QStringLiteral("2.14");
    form.resize(1000, 700);
    QTemporaryDir folder;
    for (bool confirm : {false, true}) {
        const QString pdf =
            folder.filePath(confirm ? QStringLiteral("ja.pdf") : QStringLiteral("nej.pdf"));
        int asked = 0;
        TPrintDialog::ExecuteOverride = [&](QPrinter& printer) {
            ++asked;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return confirm;
        };
        QTest::mouseClick(confirm ? ui.ButtonSkrivUtState : ui.ButtonSkrivUtTemp, Qt::LeftButton);
        QCOMPARE(asked, 1);
        QCOMPARE(QFileInfo::exists(pdf), confirm);
        // Without pdftotext only the dialog and the file are checked.
        if (!confirm || pdftotext.isEmpty())
            continue;
        // Headed with the log, the time of printing and the program version.
        QProcess text;
        text.start(pdftotext, {pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        const QString printed = QString::fromUtf8(text.readAllStandardOutput());
        const QString header =
            QString::fromUtf8("Glodrik – Sekvensdiagram – %1 – Kolvo version 2.14")
                .arg(LogDateTime(TFormMain::Now(), QLocale()));
        QVERIFY2(printed.startsWith(header), qPrintable(printed));
    }
    QCOMPARE(shown, QStringList());

    // A log read back prints the version its file names, until it is erased.
    if (pdftotext.isEmpty())
        QSKIP("pdftotext is not installed");
    form.Image().Point(QStringLiteral("Version"))->TextValue.clear();
    chosenFile = folder.filePath(QStringLiteral("gammal.Log"));
    WriteFile(chosenFile, "!;Datum:2026-01-05 10:00:00\r\n!;Kolvo Version:Kolvo 1.03\r\n"
                          "!;[Parametrar]\r\n612;40;0;55\r\n");
    QTest::mouseClick(ui.ButtonGetTempLoggFromFile, Qt::LeftButton);
    // Waits until the read has added its one sample before printing.
    QTRY_COMPARE(form.Logs().TemperatureSeries().constFirst()->Count(), 1);
    // Prints the temperature log to the named PDF and returns only the first line of its text.
    const auto printedHeader = [&](const QString& name) {
        const QString pdf = folder.filePath(name);
        TPrintDialog::ExecuteOverride = [&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        };
        QTest::mouseClick(ui.ButtonSkrivUtTemp, Qt::LeftButton);
        QProcess text;
        text.start(pdftotext, {pdf, QStringLiteral("-")});
        text.waitForFinished(30000);
        return QString::fromUtf8(text.readAllStandardOutput()).section(u'\n', 0, 0);
    };
    QVERIFY2(printedHeader(QStringLiteral("fil.pdf")).endsWith(QStringLiteral("Kolvo version Kolvo 1.03")),
             qPrintable(printedHeader(QStringLiteral("fil.pdf"))));
    QTest::mouseClick(ui.ButtonRaderaTemp, Qt::LeftButton);
    QVERIFY(printedHeader(QStringLiteral("raderad.pdf")).endsWith(QString::fromUtf8("okänd")));
}

// The window is shown and exposed so that each chart has its real size, and the chart's own tab is
// made current before it is copied.
void TestLogCommands::copyPutsTheChartOnTheClipboard() {
    TFormMain form;
    Ui::TFormMain& ui = form.Form();
    form.resize(1000, 700);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (auto [button, chart] :
         {std::pair{ui.ButtonCopyTemp, ui.Chart1}, std::pair{ui.ButtonCopyState, ui.Chart2}}) {
        ui.PageControl1->setCurrentWidget(chart == ui.Chart1 ? ui.TabSheet4 : ui.TabSheet3);
        // Clearing the clipboard first means that the image compared below can only come from this
        // click.
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(button, Qt::LeftButton);
        const QImage image = QGuiApplication::clipboard()->image();
        // The copied image has physical pixels: the widget size times the device pixel ratio.
        QCOMPARE(image.size(), chart->size() * chart->devicePixelRatioF());
    }
}

// A file's free text read and saved again keeps its bytes: one empty line,
// and a non-breaking space (A0 in the file's code page).
void TestLogCommands::freeTextKeepsItsBytes_data() {
    QTest::addColumn<QByteArray>("freeText");
    QTest::newRow("one empty line") << QByteArray("#\r\n");
    QTest::newRow("non-breaking space") << QByteArray("#12\xa0kg\r\n#\r\n");
}

// An empty log is saved to get a header, the free text and one row are appended to it, and then
// the file is read and saved under a new name. Because the clock and the locale are pinned, the
// second header matches the first, so the two files must be identical byte for byte.
void TestLogCommands::freeTextKeepsItsBytes() {
    QFETCH(QByteArray, freeText);
    LocaleScope swedish(SwedishLocale());
    TFormMain form;
    TFormMain::Now = [] { return QDateTime(QDate(2003, 5, 14), QTime(13, 45, 10)); };
    QTemporaryDir folder;
    chosenFile = folder.filePath(QStringLiteral("tom.Log"));
    QTest::mouseClick(form.Form().ButtonSaveTempLoggToFile, Qt::LeftButton);
    const QByteArray header = FileBytes(chosenFile);
    QFile file(chosenFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(header + freeText + "612;45;-12;35\r\n");
    file.close();
    QTest::mouseClick(form.Form().ButtonGetTempLoggFromFile, Qt::LeftButton);
    chosenFile = folder.filePath(QStringLiteral("igen.Log"));
    QTest::mouseClick(form.Form().ButtonSaveTempLoggToFile, Qt::LeftButton);
    QCOMPARE(shown, QStringList());
    QCOMPARE(FileBytes(chosenFile), header + freeText + "612;45;-12;35\r\n");
}
