#include "tst_filesafety.h"

#include "logfile.h"
#include "measuredtick.h"
#include "parameterkeys.h"
#include "smalldisk.h"
#include "tchart.h"
#include "testsupport.h"
#include "tfiledialogs.h"
#include "tformmain.h"
#include "tglodrikapplication.h"
#include "tlivelogs.h"
#include "tlogcommands.h"
#include "tmessagebox.h"
#include "tparametercommands.h"
#include "tprocessimage.h"
#include "ui_tformmain.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

QStringList shown; // message and error boxes, in order
QString chosenFile;
std::function<void(const QString&, const QString&)> previousErrorBox;

void SetPoint(TFormMain& form, const char* title, int value) {
    form.Image().Point(QString::fromUtf8(title))->UpdateWithNoEvent(value);
}

// Ticks with the temperature log recorded, the points changing each tick.
void Record(TFormMain& form, int ticks) {
    form.Form().CheckBoxLoggaTemp->setChecked(true);
    static int next = 0;
    for (int i = 0; i < ticks; ++i, ++next) {
        SetPoint(form, "Temperatur", 600 + next % 50);
        SetPoint(form, "Matning", 40 + next % 3);
        MeasuredTick(form);
    }
}

// The rows of a log as its file would hold them.
QStringList Rows(const QList<TLogSeries*>& series) {
    QStringList rows;
    for (int i = 0; i < LogRowCount(series); ++i)
        rows << LogDataRow(series, i, QLocale());
    return rows;
}

QStringList DataLines(const QByteArray& bytes) {
    QStringList rows;
    for (const QString& line : SplitLogLines(bytes))
        if (!line.startsWith(u'!') && !line.startsWith(u'#'))
            rows << line;
    return rows;
}

void ReadAllParameters(TFormMain& form) {
    for (const ParameterKey& key : ParameterKeys())
        ParameterPoint(form.Image(), key).UpdateWithNoEvent(5);
}

const QString kNotRegular = QString::fromUtf8(
    "%1 är ingen vanlig fil (utan en mapp, en enhet eller en namngiven pipe) och läses inte.");

// "Hämta från fil" over an unsaved log asks first.
const QString kReplaceQuestion =
    QString::fromUtf8("Loggen är inte sparad. Ersätta den med loggen från filen?");

} // namespace

void TestFileSafety::init() {
    shown.clear();
    chosenFile.clear();
    TMessageBox::Override = [](TMessageBox::TKind, const QString& text, bool) {
        shown << text;
        return true;
    };
    TFileDialog::ExecuteOverride = [](TFileDialog& dialog) {
        dialog.FileName = chosenFile;
        return !chosenFile.isEmpty();
    };
    previousErrorBox = TGlodrikApplication::ErrorBox;
    TGlodrikApplication::ErrorBox = [](const QString&, const QString& text) {
        shown << QStringLiteral("error box: ") + text;
    };
}

void TestFileSafety::cleanup() {
    TMessageBox::Override = nullptr;
    TFileDialog::ExecuteOverride = nullptr;
    TGlodrikApplication::ErrorBox = previousErrorBox;
    TLogCommands::LargeLogRows = 86400;
    TLogCommands::LargeFileBytes = 86400LL * 16;
}

void TestFileSafety::fullDiskReportsAndKeepsTheFile_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("name");
    QTest::newRow("Spara Parametrar") << "parameters"
                                      << "reserv.Txt";
    QTest::newRow("Spara till fil") << "log"
                                    << "logg.Log";
    QTest::newRow("Exportera CSV") << "csv"
                                   << "logg.csv";
    QTest::newRow("chart as PNG") << "image"
                                  << "bild.png";
    QTest::newRow("chart as PDF") << "image"
                                  << "bild.pdf";
}

// Every save onto a full disk says it failed, claims nothing, and leaves the
// good file it was to replace exactly as it was.
void TestFileSafety::fullDiskReportsAndKeepsTheFile() {
    QFETCH(QString, command);
    QFETCH(QString, name);
    SmallDisk disk;
    if (!disk.Mounted())
        QSKIP("a small disk cannot be mounted (needs root)");
    TFormMain form;
    ReadAllParameters(form);
    Record(form, 20);
    chosenFile = disk.FilePath(name);
    const QByteArray good(535, 'g');
    WriteFile(chosenFile, good);
    disk.Fill();
    Ui::TFormMain& ui = form.Form();
    if (command == QLatin1String("parameters"))
        ui.SparaParametrar1->trigger();
    else if (command == QLatin1String("log"))
        ui.ButtonSaveTempLoggToFile->click();
    else if (command == QLatin1String("csv"))
        ui.ButtonExportTempCsv->click();
    else
        form.TempLog().SaveChartImage();
    QTRY_COMPARE(shown,
                 QStringList{QStringLiteral("error box: Cannot create file %1.").arg(chosenFile)});
    QCOMPARE(FileBytes(chosenFile), good);
    QVERIFY(!form.statusBar()->currentMessage().contains(QStringLiteral("sparade")));
    QVERIFY(form.TempLog().Unsaved());
}

// The journal's disk fills while logging: the error is shown once and the
// ticks go on meanwhile; the journal keeps what it held (a row cut off by
// the full disk at most), a retry on the still full disk fails rather than
// leave an empty journal, and once there is room the whole log is written.
void TestFileSafety::journalOnAFullDiskNeverEmptiesItself() {
    SmallDisk disk(512 * 1024);
    if (!disk.Mounted())
        QSKIP("a small disk cannot be mounted (needs root)");
    const QByteArray previousState = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", QFile::encodeName(disk.Path()));
    const auto restore = qScopeGuard([&] { qputenv("XDG_STATE_HOME", previousState); });
    TMessageBox::Override = nullptr;
    TGlodrikApplication::ErrorBox = previousErrorBox; // the real box, without a loop
    TFormMain form;
    form.show();
    Record(form, 10);
    const QString journal = form.TempLog().Journal().Path();
    const QStringList before = DataLines(FileBytes(journal));
    QCOMPARE(before.size(), 10);

    disk.Fill();
    // Rows go on into the journal's last page until it is full.
    const auto standingBox = [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                return box;
        return static_cast<QMessageBox*>(nullptr);
    };
    int ticks = 0;
    while (!standingBox() && ticks < 600) {
        Record(form, 1);
        ++ticks;
    }
    QMessageBox* box = standingBox();
    QVERIFY(box);
    QVERIFY2(box->text().startsWith(QStringLiteral("Cannot write file ")), qPrintable(box->text()));
    // The box stands without a loop of its own: the ticks go on, and the
    // retry a minute on, the disk still full, fails again without a second box.
    Record(form, 70);
    QCOMPARE(form.Logs().TemperatureSeries().constFirst()->Count(), 10 + ticks + 70);
    const QStringList kept = DataLines(FileBytes(journal));
    QVERIFY2(kept.size() >= 10, qPrintable(kept.join(u'|')));
    QCOMPARE(kept.mid(0, 10), before);
    QVERIFY(SplitLogLines(FileBytes(journal)).constFirst().startsWith(QStringLiteral("!;Datum:")));
    QCOMPARE(standingBox(), box);
    box->accept();

    disk.Free();
    Record(form, 60);
    QCOMPARE(DataLines(FileBytes(form.TempLog().Journal().Path())),
             Rows(form.Logs().TemperatureSeries()));
}

void TestFileSafety::damagedLeftJournalGivesWhatItCan_data() {
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<int>("offered");
    QTest::addColumn<QString>("told");
    // Cut off by a crash or a full disk: not a sample, and nothing to say.
    QTest::newRow("a row cut off") << QByteArray("659;45;") << 3 << QString();
    QTest::newRow("a damaged row")
        << QByteArray("6x9;45;1;2\r\n660;45;1;2\r\n") << 3
        << QString::fromUtf8("Loggen kunde återställas bara fram till rad 31 (3 värden): '6x9' is "
                             "not a valid floating point value. Journalen finns kvar i filen ");
}

// A journal left with a damaged tail offers what it can read, says where it
// stopped, and is kept as a log file rather than offered at every start.
void TestFileSafety::damagedLeftJournalGivesWhatItCan() {
    QFETCH(QByteArray, tail);
    QFETCH(int, offered);
    QFETCH(QString, told);
    LocaleScope swedish(SwedishLocale());
    StateFolderScope state;
    QStringList rows;
    const QString left = state.JournalFolder() + QStringLiteral("/glodrik-999998-1.Log");
    {
        TFormMain earlier;
        Record(earlier, 3);
        rows = Rows(earlier.Logs().TemperatureSeries());
        QVERIFY(QFile::copy(earlier.TempLog().Journal().Path(), left));
    }
    {
        QFile file(left);
        QVERIFY(file.open(QIODevice::Append));
        file.write(tail);
    }
    TFormMain form;
    QStringList questions;
    TMessageBox::Override = [&](TMessageBox::TKind, const QString& text, bool) {
        questions << text;
        return true;
    };
    form.OfferLeftJournals();
    QVERIFY(!questions.isEmpty());
    QVERIFY2(questions.first().contains(QStringLiteral("(%1 värden)").arg(offered)),
             qPrintable(questions.first()));
    QCOMPARE(Rows(form.Logs().TemperatureSeries()), rows);
    QCOMPARE(DataLines(FileBytes(form.TempLog().Journal().Path())), rows);
    QVERIFY(!QFileInfo::exists(left));
    if (told.isEmpty()) {
        QCOMPARE(questions.size(), 1);
    } else {
        QCOMPARE(questions.size(), 2);
        QVERIFY2(questions[1].startsWith(told), qPrintable(questions[1]));
        const QString kept = questions[1].mid(told.size());
        QVERIFY(FileBytes(kept).endsWith(tail));
    }
    // Not offered again.
    questions.clear();
    form.OfferLeftJournals();
    QCOMPARE(questions, QStringList());
}

void TestFileSafety::onlyRegularFilesAreRead_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("name");
    QTest::newRow("Hämta från fil, a FIFO") << "log"
                                            << "fifo";
    QTest::newRow("Hämta från fil, a device") << "log"
                                              << "/dev/zero";
    QTest::newRow("Ladda Parametrar, a FIFO") << "parameters"
                                              << "fifo";
    QTest::newRow("Ladda Parametrar, a device") << "parameters"
                                                << "/dev/zero";
}

// A FIFO or a device chosen as a file is refused at once with a message,
// and the log stays as it was; the window never waits on it.
void TestFileSafety::onlyRegularFilesAreRead() {
    QFETCH(QString, command);
    QFETCH(QString, name);
    QTemporaryDir folder;
    chosenFile = name.startsWith(u'/') ? name : folder.filePath(name);
    if (!name.startsWith(u'/'))
        QCOMPARE(mkfifo(QFile::encodeName(chosenFile).constData(), 0600), 0);
    TFormMain form;
    Record(form, 4);
    const QStringList rows = Rows(form.Logs().TemperatureSeries());
    if (command == QLatin1String("log"))
        form.Form().ButtonGetTempLoggFromFile->click();
    else
        form.Form().LaddaParametrar1->trigger();
    // The unsaved log is replaced only when the user agrees (here: Ja).
    QStringList expected{QStringLiteral("error box: ") + kNotRegular.arg(chosenFile)};
    if (command == QLatin1String("log"))
        expected.prepend(kReplaceQuestion);
    QCOMPARE(shown, expected);
    QCOMPARE(Rows(form.Logs().TemperatureSeries()), rows);
    QVERIFY(form.TempLog().Unsaved());
}

void TestFileSafety::largeLogIsReadAndSavedInSteps_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("cancel");
    QTest::newRow("read") << "read" << false;
    QTest::newRow("read, given up") << "read" << true;
    QTest::newRow("save") << "save" << false;
    QTest::newRow("save, given up") << "save" << true;
}

// A log of more than a day is read and saved in steps under a progress
// dialog, the window's events going on meanwhile (a tick of the other log
// records); given up, it leaves the log and the file as they were.
void TestFileSafety::largeLogIsReadAndSavedInSteps() {
    QFETCH(QString, command);
    QFETCH(bool, cancel);
    TLogCommands::LargeLogRows = 1000;
    TLogCommands::LargeFileBytes = 1000;
    QTemporaryDir folder;
    TFormMain form;
    form.show();
    Record(form, 5);
    const QStringList held = Rows(form.Logs().TemperatureSeries());
    // A file of 200 000 rows, as Glodrik writes it.
    chosenFile = folder.filePath(QStringLiteral("stor.Log"));
    QByteArray big = "!;Datum:x\r\n#stor\r\n";
    for (int i = 0; i < 200'000; ++i)
        big += QByteArray::number(600 + i % 100) + ";45;-12;" + QByteArray::number(i % 7) + "\r\n";
    WriteFile(chosenFile, big);
    if (command == QLatin1String("read")) {
        form.Form().ButtonGetTempLoggFromFile->click();
    } else {
        // 200 000 rows to save, over the old file.
        QFile::copy(chosenFile, chosenFile + QStringLiteral(".copy"));
        form.TempLog().Restore(
            {chosenFile + QStringLiteral(".copy"), QStringLiteral("Log"), {}, 0});
        QCOMPARE(form.Logs().TemperatureSeries().constFirst()->Count(), 200'000);
        WriteFile(chosenFile, "old");
        form.Form().CheckBoxLoggaTemp->setChecked(false); // all of the log in the file
        form.Form().ButtonSaveTempLoggToFile->click();
    }
    TProgressJob* job = form.TempLog().Job();
    QVERIFY(job);
    QVERIFY(job->Dialog() && job->Dialog()->isVisible());
    QCOMPARE(QApplication::activeModalWidget(), job->Dialog());
    QPointer<TProgressJob> running(job);
    if (cancel) {
        job->Dialog()->findChild<QPushButton*>()->click(); // "Avbryt"
    } else {
        // The other log records while the job runs.
        form.Form().CheckBoxLoggaState->setChecked(true);
        const int sequence = form.Logs().SequenceSeries().constFirst()->Count();
        MeasuredTick(form);
        QCOMPARE(form.Logs().SequenceSeries().constFirst()->Count(), sequence + 1);
        QVERIFY(running);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!running, 20000);
    QCOMPARE(shown,
             command == QLatin1String("read") ? QStringList{kReplaceQuestion} : QStringList());
    if (command == QLatin1String("read")) {
        if (cancel) {
            QCOMPARE(Rows(form.Logs().TemperatureSeries()), held);
            QVERIFY(form.TempLog().Unsaved());
        } else {
            QCOMPARE(form.Logs().TemperatureSeries().constFirst()->Count(), 200'000);
            QCOMPARE(form.Form().MemoTemp->toPlainText(), QStringLiteral("stor"));
            QVERIFY(!form.TempLog().Unsaved());
        }
    } else {
        QCOMPARE(FileBytes(chosenFile) == "old", cancel);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"stor.Log"}); // no fragment
        if (!cancel)
            QCOMPARE(DataLines(FileBytes(chosenFile)), DataLines(big));
        QCOMPARE(form.TempLog().Unsaved(), cancel);
    }
}

// A file whose last row stopped at a bad field leaves the series uneven
// (the values before the bad field stay); saved, such a log is saved: its
// journal goes and closing asks nothing.
void TestFileSafety::unevenLogSavedIsSaved() {
    QTemporaryDir folder;
    TFormMain form;
    chosenFile = folder.filePath(QStringLiteral("ojamn.Log"));
    WriteFile(chosenFile, "612;45;-12;35\r\n613;46;x;35\r\n");
    form.Form().ButtonGetTempLoggFromFile->click();
    QCOMPARE(shown, QStringList{"error box: 'x' is not a valid floating point value."});
    Record(form, 3);
    QVERIFY(form.TempLog().Unsaved());
    QVERIFY(form.TempLog().Journal().Exists());
    chosenFile = folder.filePath(QStringLiteral("sparad.Log"));
    form.Form().ButtonSaveTempLoggToFile->click();
    QVERIFY(!form.TempLog().Unsaved());
    QVERIFY(!form.TempLog().Journal().Exists());
}
