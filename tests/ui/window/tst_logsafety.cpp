/*
 * Tests, by driving a TFormMain window with clicks and ticks, that the temperature and sequence
 * logs are not lost. Each tick writes the log to a journal file. The journal is expected to go
 * when the log is saved, erased, replaced or its window ends. Erasing, reading or closing over an
 * unsaved log asks first. Dialogs are replaced: init installs a TFileDialog::ExecuteOverride that
 * answers with chosenFile and records each dialog's start folder, MessageBoxAnswers supplies the
 * answers to questions, and cleanup removes the overrides and resets TFormMain::Now. Record, Log,
 * Rows and DataLines build the logs and compare their series with the data lines of a file.
 */
#include "tst_logsafety.h"

#include "logfile.h"
#include "measuredtick.h"
#include "tchart.h"
#include "tchartmenu.h"
#include "tclosequestion.h"
#include "testsupport.h"
#include "tfiledialogs.h"
#include "tformmain.h"
#include "tglodrikapplication.h"
#include "tlivelogs.h"
#include "tlogcommands.h"
#include "tmessagebox.h"
#include "tprocessimage.h"
#include "ui_tformmain.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <memory>

namespace {

// Static, so every window's dialogs in a test read the same value, as the second window reading
// the journal does. init clears it, and an empty name makes the replaced dialog return false, the
// way a cancel does.
QString chosenFile;        // what the replaced file dialog answers
// Appended in the order the dialogs run, including cancelled ones, since the override records the
// folder before it answers.
QStringList dialogFolders; // the folder each replaced dialog opened in

// Looks the point up by its title in the form's image and gives it the value, which the next
// MeasuredTick samples.
void SetPoint(TFormMain& form, const char* title, int value) {
    form.Image().Point(QString::fromUtf8(title))->UpdateWithNoEvent(value);
}

// The rows of a log as its file would hold them.
QStringList Rows(const QList<TLogSeries*>& series) {
    QStringList rows;
    // QLocale() takes the default locale, so the rows come out as a file written under the same
    // default would hold them; the Swedish tests set it with LocaleScope.
    for (int i = 0; i < LogRowCount(series); ++i)
        rows << LogDataRow(series, i, QLocale());
    return rows;
}

// Keeps the lines that start with neither '!' nor '#', so a file's head and free-text lines drop
// out: {"!;Datum:…", "#första", "1;2;3;4"} gives {"1;2;3;4"}.
QStringList DataLines(const QStringList& lines) {
    QStringList rows;
    for (const QString& line : lines)
        if (!line.startsWith(u'!') && !line.startsWith(u'#'))
            rows << line;
    return rows;
}

// Ticks with both logs recorded, the points changing at every tick.
void Record(TFormMain& form, int ticks) {
    // Both Logga boxes are ticked on every call, so a log unticked earlier records again. The
    // values differ per tick: three ticks give Temperatur 600, 601, 602, Matning 40, 41, 42 and
    // TermoState 0, 1, 0.
    form.Form().CheckBoxLoggaTemp->setChecked(true);
    form.Form().CheckBoxLoggaState->setChecked(true);
    for (int i = 0; i < ticks; ++i) {
        SetPoint(form, "Temperatur", 600 + i);
        SetPoint(form, "Matning", 40 + i % 3);
        SetPoint(form, "TermoState", i % 2);
        MeasuredTick(form);
    }
}

// Gathers one log's command object, series, buttons and chart, so a test can run the same steps on
// either log. Commands is a reference into the form, so a LogOf must not outlive its form.
struct LogOf {
    TLogCommands& Commands;
    QList<TLogSeries*> Series;
    QPushButton* Erase;
    QPushButton* Save;
    QPushButton* Read;
    QPushButton* Export;
    TChart* Chart;
};

// "temp" picks the temperature log; any other text, "state" included, picks the sequence log.
LogOf Log(TFormMain& form, const QString& which) {
    Ui::TFormMain& ui = form.Form();
    if (which == QLatin1String("temp"))
        return {form.TempLog(),
                form.Logs().TemperatureSeries(),
                ui.ButtonRaderaTemp,
                ui.ButtonSaveTempLoggToFile,
                ui.ButtonGetTempLoggFromFile,
                ui.ButtonExportTempCsv,
                ui.Chart1};
    return {form.StateLog(),
            form.Logs().SequenceSeries(),
            ui.ButtonRaderaState,
            ui.ButtonSaveStateLoggToFile,
            ui.ButtonGetStateLoggFromFile,
            ui.ButtonExportStateCsv,
            ui.Chart2};
}

// "Hämta från fil" over a log recorded and not saved: the question that
// asks first is answered Ja, and the file is read.
void ReadOverUnsaved(QPushButton* read) {
    // The question is shown after the click returns, so the helper waits for exactly one question
    // and then for every box to close before the caller checks the log.
    MessageBoxAnswers answers({QStringLiteral("Ja")});
    QTest::mouseClick(read, Qt::LeftButton);
    QTRY_COMPARE(answers.Shown.size(), 1);
    QTRY_VERIFY(answers.AllGone());
}

} // namespace

// Runs before every test function, so no chosen file, no recorded folder and no remembered dialog
// folder carry over from the test before.
void TestLogSafety::init() {
    chosenFile.clear();
    dialogFolders.clear();
    // Without this, a folder saved in an earlier test would be the start folder, and
    // dialogsOpenInTheFolderLastUsed expects an empty one for each first use.
    TFileDialog::ForgetFolders();
    TFileDialog::ExecuteOverride = [](TFileDialog& dialog) {
        dialogFolders << dialog.InitialDir;
        dialog.FileName = chosenFile;
        return !chosenFile.isEmpty();
    };
}

// Runs after every test function, so a replacement made by one test cannot answer dialogs or boxes
// in the next.
void TestLogSafety::cleanup() {
    TFileDialog::ExecuteOverride = nullptr;
    TMessageBox::Override = nullptr;
    // Puts TFormMain::Now back to the real clock.
    TFormMain::Now = [] { return QDateTime::currentDateTime(); };
}

// Each sample is in the journal as soon as the tick is over, in the log's
// file format, so that "Hämta från fil" reads it into the same log.
void TestLogSafety::everyTickReachesTheJournal() {
    // The comparisons below rest on Rows and the journal using the same locale.
    LocaleScope swedish(SwedishLocale());
    TFormMain form;
    // Set before the first tick, so the journal's head holds "#första" from its start.
    form.Form().MemoTemp->setPlainText(QStringLiteral("första"));
    // No journal exists before any sample is taken.
    QCOMPARE(form.TempLog().Journal().Exists(), false);
    for (int tick = 1; tick <= 4; ++tick) {
        Record(form, 1);
        for (const char* which : {"temp", "state"}) {
            const LogOf log = Log(form, QString::fromLatin1(which));
            QVERIFY(log.Commands.Journal().Exists());
            QCOMPARE(DataLines(ReadLogFileLines(log.Commands.Journal().Path())), Rows(log.Series));
            // Record(form, 1) adds exactly one row per log, so after tick n each series holds n
            // rows.
            QCOMPARE(Rows(log.Series).size(), tick);
        }
    }
    // The free text changed: the journal is written anew with it.
    form.Form().MemoTemp->setPlainText(QStringLiteral("ändrad\nrad två"));
    Record(form, 1);
    // The two-line free text becomes its own '#' lines in the head. Only the first is checked
    // here, and the old line must be gone.
    const QString journal = form.TempLog().Journal().Path();
    const QStringList lines = ReadLogFileLines(journal);
    QVERIFY(lines.constFirst().startsWith(QStringLiteral("!;Datum:")));
    QVERIFY(lines.contains(QStringLiteral("#ändrad")));
    QVERIFY(!lines.contains(QStringLiteral("#första")));

    // "Hämta från fil" of the journal in another window: the same log.
    TFormMain other;
    // The second window's read dialog answers with this path too, because the override is shared.
    chosenFile = journal;
    QTest::mouseClick(other.Form().ButtonGetTempLoggFromFile, Qt::LeftButton);
    // Reading the journal back gives the same rows and restores the free text with its line break.
    QCOMPARE(Rows(other.Logs().TemperatureSeries()), Rows(form.Logs().TemperatureSeries()));
    QCOMPARE(other.Form().MemoTemp->toPlainText(), QStringLiteral("ändrad\nrad två"));
}

void TestLogSafety::journalGoesWithTheLog_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("journalGoes");
    // The second word of each way is the answer given to the question: "erase Ja" answers "Ja".
    QTest::newRow("saved") << "save" << true;
    QTest::newRow("erased after Ja") << "erase Ja" << true;
    QTest::newRow("erase answered Nej") << "erase Nej" << false;
    QTest::newRow("a file read over it, Ja") << "read Ja" << true;
    QTest::newRow("a file not read over it, Nej") << "read Nej" << false;
    // Destroying the window takes both logs' journals, which the check on the other journal below
    // covers.
    QTest::newRow("the window ends") << "end" << true;
    QTest::newRow("Logga unticked") << "untick" << false;
}

void TestLogSafety::journalGoesWithTheLog() {
    QFETCH(QString, way);
    QFETCH(bool, journalGoes);
    StateFolderScope state;
    QTemporaryDir folder;
    // Held by pointer so the "end" row can destroy the window partway through the test.
    auto form = std::make_unique<TFormMain>();
    Record(*form, 3);
    const QString journal = form->TempLog().Journal().Path();
    // The sequence log's journal, which no row but "end" may touch.
    const QString other = form->StateLog().Journal().Path();
    QVERIFY(QFileInfo::exists(journal));
    // section(u' ', 1) is the word after the first space.
    MessageBoxAnswers answers({way.section(u' ', 1)});
    Ui::TFormMain& ui = form->Form();
    if (way == QLatin1String("save")) {
        chosenFile = folder.filePath(QStringLiteral("sparad.Log"));
        QTest::mouseClick(ui.ButtonSaveTempLoggToFile, Qt::LeftButton);
    } else if (way.startsWith(QLatin1String("erase"))) {
        QTest::mouseClick(ui.ButtonRaderaTemp, Qt::LeftButton);
    } else if (way.startsWith(QLatin1String("read"))) {
        chosenFile = folder.filePath(QStringLiteral("annan.Log"));
        // A one-row file for the read to load over the three recorded rows.
        WriteFile(chosenFile, "1;2;3;4\r\n");
        QTest::mouseClick(ui.ButtonGetTempLoggFromFile, Qt::LeftButton);
    } else if (way == QLatin1String("end")) {
        form.reset();
    } else {
        // Unticking and then ticking must leave the journal in place.
        ui.CheckBoxLoggaTemp->setChecked(false);
        MeasuredTick(*form);
    }
    // The question runs no loop of its own: its answer comes after the click.
    if (way.startsWith(QLatin1String("erase")) || way.startsWith(QLatin1String("read")))
        QTRY_COMPARE(answers.Shown.size(), 1);
    QTRY_VERIFY(answers.AllGone());
    // The journal exists exactly when this way is not expected to remove it.
    QCOMPARE(QFileInfo::exists(journal), !journalGoes);
    // The other log's journal is its own business, until the window ends.
    QCOMPARE(QFileInfo::exists(other), way != QLatin1String("end"));
    // After the window ends, the state folder must hold no files at all.
    if (way == QLatin1String("end"))
        QCOMPARE(state.Files(), QStringList()); // nor a lock left
}

// Logging on after a save: the journal starts again with the whole log, from
// a copy of the file as saved, or formatted anew where the file changed.
void TestLogSafety::journalGoesOnAfterASave_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("as saved") << "as saved";
    QTest::newRow("changed since") << "changed";
    QTest::newRow("removed since") << "removed";
}

void TestLogSafety::journalGoesOnAfterASave() {
    QFETCH(QString, file);
    LocaleScope swedish(SwedishLocale());
    QTemporaryDir folder;
    TFormMain form;
    form.Form().MemoTemp->setPlainText(QStringLiteral("före"));
    Record(form, 3);
    chosenFile = folder.filePath(QStringLiteral("sparad.Log"));
    QTest::mouseClick(form.Form().ButtonSaveTempLoggToFile, Qt::LeftButton);
    // The saved bytes are kept, so the "as saved" row can check that the journal starts from an
    // exact copy of them.
    const QByteArray saved = FileBytes(chosenFile);
    // An extra row after the save means the file no longer matches the log, so the journal has to
    // be formatted anew.
    if (file == QLatin1String("changed"))
        WriteFile(chosenFile, saved + "1;2;3;4\r\n");
    if (file == QLatin1String("removed"))
        QFile::remove(chosenFile);

    // The first tick after the save starts the journal again, and it must hold all four rows, not
    // only the new one.
    Record(form, 1);
    const QString journal = form.TempLog().Journal().Path();
    QCOMPARE(DataLines(ReadLogFileLines(journal)), Rows(form.Logs().TemperatureSeries()));
    // The journal is the saved file's bytes followed by the one new row in file format.
    if (file == QLatin1String("as saved"))
        QCOMPARE(FileBytes(journal),
                 saved + LogFileText({Rows(form.Logs().TemperatureSeries()).constLast()}));
    // The free text changed after that: a new head before the same rows.
    form.Form().MemoTemp->setPlainText(QStringLiteral("efter"));
    Record(form, 1);
    const QStringList lines = ReadLogFileLines(journal);
    QVERIFY(lines.contains(QStringLiteral("#efter")) && !lines.contains(QStringLiteral("#före")));
    QCOMPARE(DataLines(lines), Rows(form.Logs().TemperatureSeries()));
    // Five rows: three before the save and one from each of the two later ticks.
    QCOMPARE(DataLines(lines).size(), 5);
}

// A state folder that cannot be made: one error box, logging goes on, and the
// journal is tried again a minute later, with every row.
void TestLogSafety::journalThatCannotBeWrittenIsShownOnce() {
    QTemporaryDir folder;
    const QString blocked = folder.filePath(QStringLiteral("state"));
    WriteFile(blocked, "not a folder"); // so no folder can be made in it
    const QByteArray previous = qgetenv("XDG_STATE_HOME");
    // The program's state folder is taken from XDG_STATE_HOME, as the expected error text shows
    // with "/glodrik." after the blocked path.
    qputenv("XDG_STATE_HOME", QFile::encodeName(blocked));
    // A failed QCOMPARE returns from the function, so the guard restores the variable on every way
    // out.
    const auto restore = qScopeGuard([&] { qputenv("XDG_STATE_HOME", previous); });
    QStringList errors;
    const auto previousBox = TGlodrikApplication::ErrorBox;
    // Collects the error texts instead of showing a box, so the test can count them.
    TGlodrikApplication::ErrorBox = [&errors](const QString&, const QString& text) {
        errors << text;
    };
    const auto restoreBox = qScopeGuard([&] { TGlodrikApplication::ErrorBox = previousBox; });
    TFormMain form;
    form.Form().CheckBoxLoggaTemp->setChecked(true);
    // Thirty ticks with the journal failing: one error in all, and every sample still in the
    // series.
    for (int i = 0; i < 30; ++i)
        MeasuredTick(form);
    QCOMPARE(errors, QStringList{QStringLiteral("Cannot create folder ") + blocked +
                                 QStringLiteral("/glodrik.")});
    QCOMPARE(form.Logs().TemperatureSeries().constFirst()->Count(), 30);
    QVERIFY(!form.TempLog().Journal().Exists());

    QFile::remove(blocked); // the folder can be made now
    // The folder could be made now, but thirty more ticks still write no journal.
    for (int i = 0; i < 30; ++i)
        MeasuredTick(form);
    QVERIFY(!form.TempLog().Journal().Exists()); // not tried at every tick
    // Tick 61 is sixty ticks after the first, failing one; the journal then holds all 61 rows.
    MeasuredTick(form);                          // a minute after the failure
    QCOMPARE(errors.size(), 1);
    QVERIFY(form.TempLog().Journal().Exists());
    QCOMPARE(DataLines(ReadLogFileLines(form.TempLog().Journal().Path())),
             Rows(form.Logs().TemperatureSeries()));
}

void TestLogSafety::eraseAsksForAnUnsavedLog_data() {
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("history");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("erased");
    for (const char* log : {"temp", "state"}) {
        // Returns the row's address, because a lambda's deduced return type would be a copy rather
        // than the row newRow made.
        const auto row = [log](const char* name) {
            return &QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(log, name)));
        };
        *row("empty") << log << "empty"
                      << "" << false << true;
        *row("unsaved, Ja") << log << "unsaved"
                            << "Ja" << true << true;
        *row("unsaved, Nej") << log << "unsaved"
                             << "Nej" << true << false;
        *row("unsaved, Enter takes Nej") << log << "unsaved"
                                         << "Enter" << true << false;
        *row("saved") << log << "saved"
                      << "" << false << true;
        *row("read from a file") << log << "read"
                                 << "" << false << true;
        *row("sampled after saving") << log << "saved, sampled"
                                     << "Ja" << true << true;
    }
}

void TestLogSafety::eraseAsksForAnUnsavedLog() {
    QFETCH(QString, log);
    QFETCH(QString, history);
    QFETCH(QString, answer);
    QFETCH(bool, asked);
    QFETCH(bool, erased);
    QTemporaryDir folder;
    TFormMain form;
    const LogOf page = Log(form, log);
    // Two recorded ticks leave the log unsaved.
    if (history != QLatin1String("empty"))
        Record(form, 2);
    if (history.startsWith(QLatin1String("saved"))) {
        // A name without an extension.
        chosenFile = folder.filePath(QStringLiteral("sparad"));
        QTest::mouseClick(page.Save, Qt::LeftButton);
    }
    // One sample after the save makes the log unsaved again, so the erase asks.
    if (history == QLatin1String("saved, sampled"))
        Record(form, 1);
    if (history == QLatin1String("read")) {
        chosenFile = folder.filePath(QStringLiteral("läst"));
        // Two rows of six values. Record left the log unsaved, so the read asks and is answered
        // Ja.
        WriteFile(chosenFile, "1;0;1;0;1;0\r\n0;1;0;1;0;1\r\n");
        ReadOverUnsaved(page.Read);
        QCOMPARE(page.Series.constFirst()->Count(), 2);
    }
    // Taken after the history is built, so an erase answered Nej must leave this many samples.
    const int before = page.Series.constFirst()->Count();
    MessageBoxAnswers answers({answer});

    QTest::mouseClick(page.Erase, Qt::LeftButton);

    if (asked)
        QTRY_COMPARE(answers.Shown.size(), 1);
    QTRY_VERIFY(answers.AllGone());
    // The question names Nej in brackets; the rows where Enter takes Nej pair with that.
    QCOMPARE(answers.Shown,
             asked ? QStringList{QString::fromUtf8("Loggen är inte sparad. Radera ändå? [Nej]")}
                   : QStringList());
    // An erase leaves no samples, and a log with none is not unsaved.
    QCOMPARE(page.Series.constFirst()->Count(), erased ? 0 : before);
    QCOMPARE(page.Commands.Unsaved(), !erased);
}

void TestLogSafety::readAsksForAnUnsavedLog_data() {
    QTest::addColumn<QString>("history");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("rowsAfter"); // -1: the log as it was
    // Three sound rows; rowsAfter 3 expects them all read.
    const QByteArray sound = "612;45;-12;35\r\n613;45;-10;35\r\n614;46;-9;35\r\n";
    // The second row's "6x3" is not a number, so reading stops after one row.
    const QByteArray bad = "612;45;-12;35\r\n6x3;45;-10;35\r\n";
    QTest::newRow("saved: no question") << "saved" << sound << "" << false << 3;
    QTest::newRow("unsaved, Ja") << "unsaved" << sound << "Ja" << true << 3;
    QTest::newRow("unsaved, Nej") << "unsaved" << sound << "Nej" << true << -1;
    QTest::newRow("unsaved, Enter takes Nej") << "unsaved" << sound << "Enter" << true << -1;
    QTest::newRow("unsaved, Ja, a bad row") << "unsaved" << bad << "Ja" << true << 1;
}

// "Hämta från fil" over an unsaved log asks first (Nej the default). The
// log's journal goes only with a file read whole: a file that stops at a
// bad row leaves what it read before, and the log it replaced is kept as a
// log file with every row, and the user told where.
void TestLogSafety::readAsksForAnUnsavedLog() {
    QFETCH(QString, history);
    QFETCH(QByteArray, file);
    QFETCH(QString, answer);
    QFETCH(bool, asked);
    QFETCH(int, rowsAfter);
    StateFolderScope state;
    QTemporaryDir folder;
    TFormMain form;
    const LogOf page = Log(form, QStringLiteral("temp"));
    // Four rows that the log holds before any read.
    Record(form, 4);
    const QStringList held = Rows(page.Series);
    if (history == QLatin1String("saved")) {
        chosenFile = folder.filePath(QStringLiteral("sparad.Log"));
        QTest::mouseClick(page.Save, Qt::LeftButton);
    }
    // Taken before the read, since a whole read removes the journal and the path could no longer
    // be asked for afterwards.
    const QString journal = page.Commands.Journal().Path();
    chosenFile = folder.filePath(QStringLiteral("fil.Log"));
    WriteFile(chosenFile, file);
    QStringList shownErrors;
    const auto previousBox = TGlodrikApplication::ErrorBox;
    TGlodrikApplication::ErrorBox = [&shownErrors](const QString&, const QString& text) {
        shownErrors << text;
    };
    const auto restoreBox = qScopeGuard([&] { TGlodrikApplication::ErrorBox = previousBox; });
    // The question's answer, then OK for the box that tells where the replaced log was kept after
    // a bad row.
    MessageBoxAnswers answers({answer, QStringLiteral("OK")});

    QTest::mouseClick(page.Read, Qt::LeftButton);

    const QString question =
        QString::fromUtf8("Loggen är inte sparad. Ersätta den med loggen från filen? [Nej]");
    if (asked)
        QTRY_VERIFY(!answers.Shown.isEmpty());
    QTRY_VERIFY(answers.AllGone());
    // Only the first box shown is checked to be the question; a second one appears only on a bad
    // row.
    QCOMPARE(answers.Shown.mid(0, 1), asked ? QStringList{question} : QStringList());
    // Nothing was read: the same rows, still unsaved, and still in the journal.
    if (rowsAfter < 0) {
        QCOMPARE(Rows(page.Series), held);
        QVERIFY(page.Commands.Unsaved());
        QCOMPARE(DataLines(ReadLogFileLines(journal)), held);
        return;
    }
    QCOMPARE(page.Series.constFirst()->Count(), rowsAfter);
    // One error for the bad value, then the box naming a kept file that holds all four earlier
    // rows.
    if (file.contains("6x3")) {
        QCOMPARE(shownErrors, QStringList{"'6x3' is not a valid floating point value."});
        QTRY_COMPARE(answers.Shown.size(), 2);
        const QString told = QString::fromUtf8("Den tidigare loggen finns kvar i filen ");
        QVERIFY2(answers.Shown[1].startsWith(told), qPrintable(answers.Shown[1]));
        // The kept file's path is the rest of the box text after the fixed words.
        const QString kept = answers.Shown[1].mid(told.size());
        QCOMPARE(DataLines(ReadLogFileLines(kept)), held);
    } else {
        QCOMPARE(shownErrors, QStringList());
        // A whole read leaves no error, and the old journal is gone.
        QVERIFY(!QFileInfo::exists(journal));
    }
}

void TestLogSafety::closingAsksForUnsavedLogs_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("history");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("closed");
    // Both logs unsaved: one question names both. In "one saved" only the temperature log is
    // saved, so only Sekvensdiagram is named.
    const QString both = QString::fromUtf8(
        "Loggarna Temperatur/Matning och Sekvensdiagram är inte sparade. [Avbryt]");
    // "Avsluta", and the close event the window system sends for the close
    // box and for Alt+F4.
    for (const char* way : {"Avsluta", "window system"}) {
        const auto row = [way](const char* name) {
            return &QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(way, name)));
        };
        *row("unsaved, discarded") << way << "unsaved"
                                   << "Avsluta utan att spara" << both << true;
        *row("unsaved, Avbryt") << way << "unsaved"
                                << "Avbryt" << both << false;
        *row("unsaved, Enter takes Avbryt") << way << "unsaved"
                                            << "Enter" << both << false;
        *row("unsaved, Escape") << way << "unsaved"
                                << "Escape" << both << false;
        *row("empty") << way << "empty"
                      << ""
                      << "" << true;
        *row("saved") << way << "saved"
                      << ""
                      << "" << true;
        *row("read from a file") << way << "read"
                                 << ""
                                 << "" << true;
        *row("one saved, one not")
            << way << "one saved"
            << "Avbryt" << QString::fromUtf8("Loggen Sekvensdiagram är inte sparad. [Avbryt]")
            << false;
    }
}

void TestLogSafety::closingAsksForUnsavedLogs() {
    QFETCH(QString, way);
    QFETCH(QString, history);
    QFETCH(QString, answer);
    QFETCH(QString, asked);
    QFETCH(bool, closed);
    QTemporaryDir folder;
    TFormMain form;
    Ui::TFormMain& ui = form.Form();
    // Shown and exposed, so the window has a windowHandle for the close event and isVisible can
    // tell whether it closed.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    if (history != QLatin1String("empty"))
        Record(form, 2);
    // The temperature log is saved for both "saved" and "one saved".
    if (history == QLatin1String("saved") || history == QLatin1String("one saved")) {
        chosenFile = folder.filePath(QStringLiteral("sparad.Log"));
        QTest::mouseClick(ui.ButtonSaveTempLoggToFile, Qt::LeftButton);
    }
    // Only "saved" saves the sequence log as well, so nothing is left to ask about.
    if (history == QLatin1String("saved")) {
        chosenFile = folder.filePath(QStringLiteral("sparad.Seq"));
        QTest::mouseClick(ui.ButtonSaveStateLoggToFile, Qt::LeftButton);
    }
    // Reading a file into each log after Record replaces an unsaved log, so each read is answered
    // Ja, and both logs end read and not unsaved.
    if (history == QLatin1String("read")) {
        chosenFile = folder.filePath(QStringLiteral("läst.Log"));
        WriteFile(chosenFile, "1;2;3;4\r\n");
        ReadOverUnsaved(ui.ButtonGetTempLoggFromFile);
        ReadOverUnsaved(ui.ButtonGetStateLoggFromFile);
    }
    // Taken before the close, to check below that closing leaves the rows alone.
    const QStringList rows = Rows(form.Logs().TemperatureSeries());
    MessageBoxAnswers answers({answer});

    // Avsluta1 is the menu action. The other way sends a QCloseEvent to the window's QWindow, as
    // the window system would.
    if (way == QLatin1String("Avsluta")) {
        ui.Avsluta1->trigger();
    } else {
        QCloseEvent close;
        QApplication::sendEvent(form.windowHandle(), &close);
    }

    if (!asked.isEmpty())
        QTRY_COMPARE(answers.Shown.size(), 1);
    QTRY_VERIFY(answers.AllGone());
    QCOMPARE(answers.Shown, asked.isEmpty() ? QStringList() : QStringList{asked});
    QCOMPARE(form.isVisible(), !closed);
    QCOMPARE(Rows(form.Logs().TemperatureSeries()), rows); // closing never erases
    // A window left open has Timer1 stopped, while each recorded log's Logga box stays ticked.
    if (!closed)
        QVERIFY(form.Timer1->isActive() == false &&
                ui.CheckBoxLoggaTemp->isChecked() == (history != QLatin1String("empty")));
}

// "Spara…" saves each unsaved log through its save dialog, in page order,
// with nothing recorded meanwhile, then closes. A save cancelled or failed
// keeps the window open, with what was not saved still unsaved and
// recording on.
void TestLogSafety::closingSavesTheLogs_data() {
    QTest::addColumn<QStringList>("files"); // the dialogs' answers; "" cancels
    QTest::addColumn<bool>("closed");
    QTest::newRow("both saved") << QStringList{"temp.Log", "sekvens.Seq"} << true;
    QTest::newRow("first cancelled") << QStringList{""} << false;
    QTest::newRow("second cancelled") << QStringList{"temp.Log", ""} << false;
    // A file in a subfolder the temporary folder lacks, so the save fails with one error.
    QTest::newRow("first fails") << QStringList{"saknas/temp.Log"} << false;
}

void TestLogSafety::closingSavesTheLogs() {
    QFETCH(QStringList, files);
    QFETCH(bool, closed);
    QTemporaryDir folder;
    TFormMain form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    Record(form, 3);
    const QStringList tempRows = Rows(form.Logs().TemperatureSeries());
    const QStringList stateRows = Rows(form.Logs().SequenceSeries());
    QStringList errors;
    const auto previousErrorBox = TGlodrikApplication::ErrorBox;
    TGlodrikApplication::ErrorBox = [&errors](const QString&, const QString& text) {
        errors << text;
    };
    // Each dialog takes the next answer; when none is left, it cancels.
    QStringList answersLeft = files;
    QStringList filters;
    QStringList titles;
    // Records each dialog's first extension and title, ticks once while it stands, then answers.
    TFileDialog::ExecuteOverride = [&](TFileDialog& dialog) {
        filters << TFileDialog::FirstExtension(dialog.Filter);
        titles << dialog.Title;
        // A tick while the dialog stands records nothing.
        MeasuredTick(form);
        // An empty answer leaves FileName empty and returns false, as a cancel.
        const QString file = answersLeft.isEmpty() ? QString() : answersLeft.takeFirst();
        dialog.FileName = file.isEmpty() ? QString() : folder.filePath(file);
        return !file.isEmpty();
    };
    {
        // Scoped, so these answers are done before the second close below brings its own.
        MessageBoxAnswers answers({QString::fromUtf8("Spara…")});
        form.Form().Avsluta1->trigger();
        QTRY_COMPARE(answers.Shown.size(), 1);
        QTRY_VERIFY(answers.AllGone());
        // Waits until the save sequence that the Spara… answer started has finished.
        QTRY_VERIFY(!form.CloseQuestion().Saving());
    }
    QCOMPARE(form.isVisible(), !closed);
    TGlodrikApplication::ErrorBox = previousErrorBox;

    // One entry per dialog shown, in page order: "first cancelled" shows one dialog and gives
    // {"Log"}.
    QCOMPARE(filters, (QStringList{"Log", "Seq"}.mid(0, files.size())));
    // Each dialog names the log it saves.
    QCOMPARE(titles, (QStringList{"Spara loggen Temperatur/Matning", "Spara loggen Sekvensdiagram"}
                          .mid(0, files.size())));
    // Only the failing save shows an error.
    QCOMPARE(errors.size(), files.contains(QStringLiteral("saknas/temp.Log")) ? 1 : 0);
    // value() gives an empty string past the end, so a list with one answer counts the second log
    // as not saved.
    const bool tempSaved = files.value(0) == QStringLiteral("temp.Log");
    const bool stateSaved = files.value(1) == QStringLiteral("sekvens.Seq");
    // A file that was not written compares as an empty list.
    const auto saved = [&folder](const char* name) {
        const QString path = folder.filePath(QString::fromUtf8(name));
        return QFileInfo::exists(path) ? DataLines(ReadLogFileLines(path)) : QStringList();
    };
    QCOMPARE(saved("temp.Log"), tempSaved ? tempRows : QStringList());
    QCOMPARE(saved("sekvens.Seq"), stateSaved ? stateRows : QStringList());
    QCOMPARE(form.TempLog().Unsaved(), !tempSaved);
    QCOMPARE(form.StateLog().Unsaved(), !stateSaved);
    if (closed)
        return;
    // Open: recording goes on, and the next close asks again.
    QVERIFY(!form.CloseQuestion().Saving());
    // Open again: a tick adds one row, so recording goes on.
    MeasuredTick(form);
    QCOMPARE(Rows(form.Logs().TemperatureSeries()).size(), tempRows.size() + 1);
    // The log is still unsaved, so the next close asks again; Avbryt keeps the window open.
    MessageBoxAnswers again({QStringLiteral("Avbryt")});
    form.Form().Avsluta1->trigger();
    QTRY_COMPARE(again.Shown.size(), 1);
    QTRY_VERIFY(again.AllGone());
    QVERIFY(form.isVisible());
}

void TestLogSafety::leftJournalIsOfferedBack_data() {
    QTest::addColumn<QString>("answer");
    QTest::newRow("Ja") << "Ja";
    // The question's default is Ja, so Enter restores the log.
    QTest::newRow("Enter takes Ja") << "Enter";
    QTest::newRow("Nej") << "Nej";
}

void TestLogSafety::leftJournalIsOfferedBack() {
    QFETCH(QString, answer);
    LocaleScope swedish(SwedishLocale());
    StateFolderScope state;
    // A program's journal, left as a killed program leaves it: no lock.
    QStringList rows;
    QString left;
    {
        // Destroyed at the end of the block, which removes its own journal, so a copy is made
        // first.
        TFormMain earlier;
        earlier.Form().MemoTemp->setPlainText(QStringLiteral("Ny skruv\n\nmonterad"));
        Record(earlier, 3);
        rows = Rows(earlier.Logs().TemperatureSeries());
        // A journal name in the state folder with no lock beside it, the way a killed program
        // leaves its journal.
        left = state.JournalFolder() + QStringLiteral("/glodrik-999999-1.Log");
        QVERIFY(QFile::copy(earlier.TempLog().Journal().Path(), left));
    }
    const QByteArray bytes = FileBytes(left);
    // A fixed modification time, which the question shows and the kept file's name carries.
    const QDateTime written(QDate(2026, 12, 12), QTime(6, 30, 5));
    {
        QFile file(left);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(written, QFileDevice::FileModificationTime));
    }
    TFormMain form;
    // The question's answer, then OK for the box that names the kept file when the answer is Nej.
    MessageBoxAnswers answers({answer, QStringLiteral("OK")});

    // Called directly, so the offer runs at a known point in the test.
    form.OfferLeftJournals();

    const QString question =
        QString::fromUtf8("Glodrik avslutades utan att loggen sparades. Återställa loggen från "
                          "2026-12-12 06:30:05 (3 värden)? [Ja]");
    const QList<TLogSeries*>& series = form.Logs().TemperatureSeries();
    // Nej keeps the left journal byte for byte under a new name, removes the original and leaves
    // this log empty and not unsaved.
    if (answer == QLatin1String("Nej")) {
        const QString kept =
            state.JournalFolder() + QStringLiteral("/Temperaturlogg 2026-12-12 06.30.05.Log");
        QCOMPARE(answers.Shown,
                 (QStringList{question, QStringLiteral("Loggen finns kvar i filen ") + kept}));
        QCOMPARE(FileBytes(kept), bytes);
        QVERIFY(!QFileInfo::exists(left));
        QCOMPARE(series.constFirst()->Count(), 0);
        QVERIFY(!form.TempLog().Unsaved());
    } else {
        // Ja restores the three rows and the free text with its blank line.
        QCOMPARE(answers.Shown, QStringList{question});
        QCOMPARE(Rows(series), rows);
        QCOMPARE(form.Form().MemoTemp->toPlainText(), QStringLiteral("Ny skruv\n\nmonterad"));
        QVERIFY(!QFileInfo::exists(left));
        // Still unsaved, and kept safe as this window's journal.
        QVERIFY(form.TempLog().Unsaved());
        QCOMPARE(DataLines(ReadLogFileLines(form.TempLog().Journal().Path())), rows);
    }
    // Offered once only.
    MessageBoxAnswers again({});
    // The left journal was taken up the first time, so a second call shows nothing.
    form.OfferLeftJournals();
    QCOMPARE(again.Shown, QStringList());
}

// The real file dialog: a name typed without an extension gets the one of
// the kind of file being saved.
void TestLogSafety::saveDialogsAddTheOwnExtension_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("filterDown"); // filters moved down before accepting
    QTest::addColumn<QString>("saved");
    // The first bytes the saved file must start with.
    QTest::addColumn<QByteArray>("start");
    QTest::newRow(".Log") << "ButtonSaveTempLoggToFile"
                          << "prov" << 0 << "prov.Log" << QByteArray("!;Datum:");
    QTest::newRow(".Seq") << "ButtonSaveStateLoggToFile"
                          << "prov" << 0 << "prov.Seq" << QByteArray("!;Datum:");
    QTest::newRow("typed with it") << "ButtonSaveTempLoggToFile"
                                   << "prov.Log" << 0 << "prov.Log" << QByteArray("!;Datum:");
    QTest::newRow("CSV") << "ButtonExportStateCsv"
                         << "tabell" << 0 << "tabell.csv" << QByteArray("\xEF\xBB\xBFTid");
    QTest::newRow("PNG") << "Chart1"
                         << "bild" << 0 << "bild.png" << QByteArray("\x89PNG");
    // One Down moves to the second filter, so the name gets .pdf, not .png.
    QTest::newRow("PDF") << "Chart2"
                         << "bild" << 1 << "bild.pdf" << QByteArray("%PDF");
}

void TestLogSafety::saveDialogsAddTheOwnExtension() {
    QFETCH(QString, command);
    QFETCH(QString, typed);
    QFETCH(int, filterDown);
    QFETCH(QString, saved);
    QFETCH(QByteArray, start);
    // Removes the override that init set, so the real dialog is shown.
    TFileDialog::ExecuteOverride = nullptr;
    TFormMain form;
    form.resize(1000, 700);
    Record(form, 2);
    QTemporaryDir folder;
    // OnModal is given an object that lives only for this test function.
    QObject polls;
    OnModal<QFileDialog>(
        [&](QFileDialog* dialog) {
            // Finds the dialog's widgets by object name, which relies on Qt's widget-based file
            // dialog.
            auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            for (int i = 0; i < filterDown; ++i)
                QTest::keyClick(types, Qt::Key_Down);
            // The full path with the typed name, which may lack the extension.
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                ->setText(folder.filePath(typed));
            QMetaObject::invokeMethod(dialog, "accept");
        },
        &polls);
    // Chart1 belongs to the temperature log and Chart2 to the sequence log, and each saves through
    // its chart menu's image action. Every other command is a button found by object name.
    if (command.startsWith(QLatin1String("Chart")))
        (command == QLatin1String("Chart1") ? form.TempLog() : form.StateLog())
            .ChartMenu()
            .SaveImageAction()
            ->trigger();
    else
        form.findChild<QPushButton*>(command)->click();
    // Exactly one file, named with the filter's extension added: typed "prov" with the Log filter
    // gives "prov.Log".
    QTRY_COMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{saved});
    QVERIFY(FileBytes(folder.filePath(saved)).startsWith(start));
}

// Each kind of file opens where that kind was last saved or read during the run.
void TestLogSafety::dialogsOpenInTheFolderLastUsed() {
    // Traces which folder each dialog starts in, through the shared dialogFolders.
    TFormMain form;
    Ui::TFormMain& ui = form.Form();
    QTemporaryDir folderA;
    QTemporaryDir folderB;
    const auto use = [&](QPushButton* button, const QString& file) {
        chosenFile = file;
        QTest::mouseClick(button, Qt::LeftButton);
    };
    // The first .Log and .Seq saves start with no folder. The reads then start in folderA and
    // folderB, where each kind was saved.
    use(ui.ButtonSaveTempLoggToFile, folderA.filePath(QStringLiteral("a.Log")));
    use(ui.ButtonSaveStateLoggToFile, folderB.filePath(QStringLiteral("b.Seq")));
    use(ui.ButtonGetTempLoggFromFile, folderA.filePath(QStringLiteral("a.Log")));
    use(ui.ButtonGetStateLoggFromFile, folderB.filePath(QStringLiteral("b.Seq")));
    // Cancelled, so CSV still has no folder, and the next CSV export starts with none as well.
    use(ui.ButtonExportTempCsv, QString()); // cancelled: nothing remembered
    use(ui.ButtonExportTempCsv, folderB.filePath(QStringLiteral("c.csv")));
    use(ui.ButtonExportStateCsv, QString());
    use(ui.ButtonSaveTempLoggToFile, QString());
    // The state CSV export starts in folderB, where the temperature CSV went, so both CSV exports
    // share one folder. The cancelled Log save starts in folderA.
    QCOMPARE(dialogFolders, (QStringList{QString(), QString(), folderA.path(), folderB.path(),
                                         QString(), QString(), folderB.path(), folderA.path()}));
}
