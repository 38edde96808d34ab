/*
 * Tests how logs are split, read, written and saved. Bytes are split into lines and lines into
 * fields, each log layout's reader fills series from the lines, the header and rows are written,
 * and files are saved and read back. The local LogChart holds one series per layout title and
 * turns them into plain nested lists, so each check compares lists of doubles. ReadInto feeds
 * lines to the per-line reader and turns the first thrown runtime_error into a returned message.
 * Save tests snapshot the folder with FolderContent before and after a failing save, and the block
 * reader is checked against reading the whole file line by line.
 */
#include "tst_logfile.h"

#include "ansitext.h"
#include "coresupport.h"
#include "logfile.h"
#include "logfilereader.h"
#include "logseries.h"
#include "rowfilewriter.h"
#include "smalldisk.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <algorithm>
#include <stdexcept>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

using SeriesValues = QList<QList<double>>;

namespace {

// The series of one log, in the log's order, without a chart.
struct LogChart {
    // Adds one series per layout title, in the layout's order, so series[k] is the k-th column
    // that the readers and LogFileLines index by.
    explicit LogChart(const LogLayout& layout) {
        for (const char* title : layout.SeriesTitles)
            series.append(&logs.Add(QString::fromUtf8(title)));
    }
    // values[k] goes into series[k], so values may hold no more lists than the layout has titles;
    // with fewer lists, the later series stay empty.
    void Fill(const SeriesValues& values) {
        for (qsizetype k = 0; k < values.size(); ++k) {
            for (double y : values[k])
                series[k]->AddY(y);
        }
    }
    // Gives one list per series even when a series is empty, so the result always has as many
    // lists as the layout has titles and compares against rows such as {{}, {}, {}, {0}}.
    SeriesValues Values() const {
        SeriesValues values;
        for (const TLogSeries* s : series) {
            QList<double> ys;
            for (int i = 0; i < s->Count(); ++i)
                ys.append(s->YValue(i));
            values.append(ys);
        }
        return values;
    }

    // Owns the series; the series list below holds pointers to them in layout order.
    TLogSeriesList logs;
    QList<TLogSeries*> series;
};

// Any name other than "temp", "state" included, gives the sequence layout.
const LogLayout& LayoutNamed(const QString& name) {
    return name == QLatin1String("temp") ? kTempLogLayout : kStateLogLayout;
}

// Hands each line to the log's reader the way the window does: reading
// stops at the first error, whose message is returned.
QString ReadInto(LogChart& chart, const QString& layout, const QStringList& lines,
                 QStringList& memo, const QLocale& locale) {
    // Uses the same "temp" rule as LayoutNamed, so the series and the reader always belong to the
    // same log.
    const auto reader = layout == QLatin1String("temp") ? ReadTempLoggLine : ReadStateLoggLine;
    // Captures memo by reference; the callback is used only during this call.
    const TAddMemoLine addMemo = [&memo](const QString& line) { memo.append(line); };
    // The try wraps the whole loop, so the first throwing line ends the read. Later lines are
    // never passed, and samples added earlier stay, including fields of the failing line that came
    // before the bad one. For example, "612;45,5" under "en" leaves 612 in the first series.
    try {
        for (const QString& line : lines)
            reader(line, chart.series, addMemo, locale);
    } catch (const std::runtime_error& error) {
        return QString::fromUtf8(error.what());
    }
    // An empty string means no error; the data rows write it as "".
    return QString();
}

// A fixed time so the header's date line and LogDateTime give known text.
const QDateTime kExampleTime(QDate(2003, 5, 14), QTime(13, 45, 10));

// On failure these macros return from this helper only, so the calling test keeps running.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Every entry under a folder with the bytes of the files: what a failed save
// must leave exactly as it was.
QMap<QString, QByteArray> FolderContent(const QString& folder) {
    // Keys are paths relative to the folder, so two snapshots of the same folder compare directly.
    QMap<QString, QByteArray> content;
    // Hidden, System and subfolders are included, so a leftover temporary file or a changed file
    // inside a target folder also changes the map.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Folders map to a marker instead of bytes, so a folder that appears or vanishes shows
        // even when it is empty.
        content.insert(QDir(folder).relativeFilePath(path),
                       it.fileInfo().isDir() ? QByteArray("<folder>") : FileBytes(path));
    }
    return content;
}

} // namespace

// The rows fix SplitLogFields' rules: one trailing semicolon is dropped, blanks inside fields are
// kept, and at most ten fields come back.
void TestLogFile::splitFields_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("fields");

    // Builds "1" to "5000"; joined, they make one line of 5000 fields, of which only the first ten
    // are expected.
    QStringList many;
    for (int i = 1; i <= 5000; ++i)
        many.append(QString::number(i));

    // An empty line gives no fields, but ";" gives one empty field, because only the final empty
    // piece after the last semicolon is dropped.
    QTest::newRow("empty line") << QString() << QStringList{};
    QTest::newRow("one field") << "612" << QStringList{"612"};
    QTest::newRow("two fields") << "612;45" << QStringList{"612", "45"};
    QTest::newRow("final semicolon opens no field")
        << "612;45;-12;35;" << QStringList{"612", "45", "-12", "35"};
    QTest::newRow("only a semicolon") << ";" << QStringList{""};
    QTest::newRow("leading semicolon") << ";45" << QStringList{"", "45"};
    QTest::newRow("adjacent semicolons") << "612;;35" << QStringList{"612", "", "35"};
    // "612;;" splits into "612", "", ""; dropping the final piece leaves two fields.
    QTest::newRow("empty field before final semicolon") << "612;;" << QStringList{"612", ""};
    QTest::newRow("blanks kept") << " 1 ; 2" << QStringList{" 1 ", " 2"};
    QTest::newRow("ten fields") << "1;2;3;4;5;6;7;8;9;10"
                                << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    QTest::newRow("thousands of fields give ten") << many.join(u';') << many.first(10);
}

void TestLogFile::splitFields() {
    QFETCH(QString, line);
    QFETCH(QStringList, fields);
    QCOMPARE(SplitLogFields(line), fields);
}

// The rows fix SplitLogLines' rules. CR, LF and CR LF each end a line, and a final line end opens
// no empty line. CR LF pairs only in that order, so LF CR and CR CR LF each end two lines.
void TestLogFile::splitLines_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");

    const QStringList ab{"a", "b"};
    QTest::newRow("empty") << QByteArray() << QStringList{};
    QTest::newRow("no line end") << QByteArray("a") << QStringList{"a"};
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << ab;
    QTest::newRow("LF only") << QByteArray("a\nb\n") << ab;
    QTest::newRow("CR only") << QByteArray("a\rb\r") << ab;
    QTest::newRow("last line without end") << QByteArray("a\r\nb") << ab;
    QTest::newRow("empty lines") << QByteArray("\r\n\r\n") << QStringList{"", ""};
    QTest::newRow("LF then CR ends two lines") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
    QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << QStringList{"a", "", "b"};
    // The explicit length keeps the zero byte; the plain char-pointer constructor would stop at
    // it. The text before the zero splits as "a", "b".
    QTest::newRow("zero byte ends the text")
        << QByteArray("a\r\nb\0c\r\nd", 10) << QStringList{"a", "b"};
    // A zero byte first leaves no text at all, so there are no lines, not one empty line.
    QTest::newRow("zero byte first") << QByteArray("\0a\r\n", 4) << QStringList{};
    QTest::newRow("Windows-1252") << QByteArray("Spj\xe4ll \x80\r\n")
                                  << QStringList{QString::fromUtf8("Spjäll €")};
    // The mark some editors put first is no part of the first line.
    QTest::newRow("UTF-8 byte-order mark")
        << QByteArray("\xEF\xBB\xBF!a\r\nb") << QStringList{"!a", "b"};
    // The mark is removed only at the very start; elsewhere its bytes stay in the line as
    // characters.
    QTest::newRow("the mark only first")
        << QByteArray("a\r\n\xEF\xBB\xBF") << QStringList{"a", QString::fromUtf8("ï»¿")};
}

void TestLogFile::splitLines() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QCOMPARE(SplitLogLines(bytes), lines);
}

// Each row: the log whose reader gets the lines, the locale, the lines; the
// series afterwards, the free-text lines added and the error that stopped
// reading (empty when none).
void TestLogFile::readLines_data() {
    // layout picks both the series and the reader; values lists the series in layout order after
    // reading.
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<SeriesValues>("values");
    QTest::addColumn<QStringList>("memo");
    QTest::addColumn<QString>("error");

    QTest::newRow("full .Log rows")
        << "temp"
        << "sv" << QStringList{"612;45;-12;35", "613;45;-10;35"}
        << SeriesValues{{612, 613}, {45, 45}, {-12, -10}, {35, 35}} << QStringList{} << "";
    // A line with fewer than four fields leaves the missing middle series empty but adds 0 to the
    // last temperature series.
    QTest::newRow("two fields: FotoCell.Intens gets 0")
        << "temp"
        << "sv" << QStringList{"612;45"} << SeriesValues{{612}, {45}, {}, {0}} << QStringList{}
        << "";
    // The 0 is added on every short line, so two three-field lines give {0, 0}.
    QTest::newRow("three columns throughout")
        << "temp"
        << "sv" << QStringList{"1;2;3", "4;5;6"} << SeriesValues{{1, 4}, {2, 5}, {3, 6}, {0, 0}}
        << QStringList{} << "";
    QTest::newRow("final semicolon gives four fields")
        << "temp"
        << "sv" << QStringList{"612;45;-12;35;"} << SeriesValues{{612}, {45}, {-12}, {35}}
        << QStringList{} << "";
    // An empty line is a data row with no fields: the temperature reader still adds its 0, and the
    // sequence reader adds nothing and raises no error.
    QTest::newRow("empty line, temperature log")
        << "temp"
        << "sv" << QStringList{""} << SeriesValues{{}, {}, {}, {0}} << QStringList{} << "";
    QTest::newRow("empty line, sequence log")
        << "state"
        << "sv" << QStringList{""} << SeriesValues{{}, {}, {}, {}, {}, {}} << QStringList{} << "";
    // Any line starting with '!' is skipped, even when numbers follow it.
    QTest::newRow("header lines skipped, whatever follows the !")
        << "temp"
        << "sv"
        << QStringList{"!;Datum:2003-05-14 13:45:10",
                       "![Parametrar]",
                       "!T1 = 59,96544",
                       "!",
                       "!1;2;3;4",
                       "!not a number;x"}
        << SeriesValues{{}, {}, {}, {}} << QStringList{} << "";
    // Only the first '#' is removed before the line goes to the memo, so "##hash" keeps one '#'
    // and a lone "#" gives an empty memo line.
    QTest::newRow("free-text lines")
        << "state"
        << "sv" << QStringList{"#Ny skruv monterad", "#", "##hash", "#!bang", "#1;2"}
        << SeriesValues{{}, {}, {}, {}, {}, {}}
        << QStringList{"Ny skruv monterad", "", "#hash", "!bang", "1;2"} << "";
    // Columns beyond the layout's series are ignored, so a six-field line fills the four
    // temperature series.
    QTest::newRow(".Seq read as temperature log: first four columns")
        << "temp"
        << "sv" << QStringList{"1;0;1;0;1;1"} << SeriesValues{{1}, {0}, {1}, {0}} << QStringList{}
        << "";
    // The sequence reader adds no 0 for missing fields; its last two series stay empty.
    QTest::newRow(".Log read as sequence log: Termostat to Rotor")
        << "state"
        << "sv" << QStringList{"612;45;-12;35"} << SeriesValues{{612}, {45}, {-12}, {35}, {}, {}}
        << QStringList{} << "";
    // Fields after the sixth are not even converted, so "x" and the empty field raise no error.
    QTest::newRow("fields after the series are not converted")
        << "state"
        << "sv" << QStringList{"1;2;3;4;5;6;x;;y;z;w"} << SeriesValues{{1}, {2}, {3}, {4}, {5}, {6}}
        << QStringList{} << "";
    // Under "sv" the comma is the decimal mark; exponents in either case and a leading '+' are
    // accepted.
    QTest::newRow("fractions and exponents, Swedish")
        << "temp"
        << "sv" << QStringList{"612,5;-1,25E1;1e-6;+3"}
        << SeriesValues{{612.5}, {-12.5}, {1e-6}, {3}} << QStringList{} << "";
    // Traced: "#note" goes to the memo and the first row fills all four series. In "612;45,5;...",
    // 612 is added and then "45,5" fails under "en". The rest of that row, the next row and
    // "#later" are never read.
    QTest::newRow("comma file under a point locale stops at the first fraction")
        << "temp"
        << "en"
        << QStringList{"#note", "600;45;-1;35", "612;45,5;-12;35", "613;45;-10;35", "#later"}
        << SeriesValues{{600, 612}, {45}, {-1}, {35}} << QStringList{"note"}
        << "'45,5' is not a valid floating point value";
    // An empty field is an error in the sequence log; the first field, 1, is already added.
    QTest::newRow("empty field") << "state"
                                 << "sv" << QStringList{"1;;1"}
                                 << SeriesValues{{1}, {}, {}, {}, {}, {}} << QStringList{}
                                 << "'' is not a valid floating point value";
    // The 0 stands in only for a missing last field; text there is an error, and the last series
    // stays empty.
    QTest::newRow("text in the last temperature field: no 0 instead")
        << "temp"
        << "sv" << QStringList{"1;2;3;abc"} << SeriesValues{{1}, {2}, {3}, {}} << QStringList{}
        << "'abc' is not a valid floating point value";
    // Only a '!' as the very first character marks a header; " !x" is one field that fails to
    // convert into the first series.
    QTest::newRow("line beginning with a blank is a data row")
        << "temp"
        << "sv" << QStringList{" !x"} << SeriesValues{{}, {}, {}, {}} << QStringList{}
        << "' !x' is not a valid floating point value";
}

void TestLogFile::readLines() {
    QFETCH(QString, layout);
    QFETCH(QString, locale);
    QFETCH(QStringList, lines);
    QFETCH(SeriesValues, values);
    QFETCH(QStringList, memo);
    QFETCH(QString, error);

    LogChart chart(LayoutNamed(layout));
    QStringList added;
    // Checks all three outcomes: the error message, the series and the memo lines.
    QCOMPARE(ReadInto(chart, layout, lines, added, LocaleNamed(locale)), error);
    QCOMPARE(chart.Values(), values);
    QCOMPARE(added, memo);
}

void TestLogFile::logDateTime_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");

    // The Swedish text is the form the header's date line uses in headerMatchesExample.
    QTest::newRow("Swedish") << SwedishLocale() << "2003-05-14 13:45:10";
    QTest::newRow("US English") << PointLocale() << "5/14/03 1:45:10 PM";
    QTest::newRow("zone in brackets")
        << QLocale(QLocale::Spanish, QLocale::Spain) << "14/5/03 13:45:10";
    QTest::newRow("zone first") << QLocale(QLocale::Chinese, QLocale::China)
                                << "2003/5/14 13:45:10";
}

void TestLogFile::logDateTime() {
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QCOMPARE(LogDateTime(kExampleTime, locale), text);
}

void TestLogFile::headerMatchesExample() {
    // LocaleScope sets a point default while Swedish is passed in; the header shows "59,96544"
    // with a comma, so the argument wins.
    LocaleScope scope(PointLocale()); // the locale passed in counts, not the default
    TestImage image;
    // Raw 915 appears as "T1 = 59,96544", which is 915 × 0.065536, while EEMaxtid's raw 180
    // appears unscaled under the key "MaxTid".
    image.Point("T1").UpdateWithNoEvent(915);
    image.Point("EEMaxtid").UpdateWithNoEvent(180);
    LogChart chart(kTempLogLayout);
    chart.Fill({{612, 613}, {45, 45}, {-12, -10}, {35, 35}});

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("logg.Log"));
    // Memo lines are written with a '#' in front, and rows as the series' values joined by ';'.
    SaveLogFile(path, LogFileLines(LoggHeaderLines(image.image, "!", kExampleTime, SwedishLocale()),
                                   {"Ny skruv monterad"}, chart.series, SwedishLocale()));

    // Three head lines, 24 snapshot lines in a fixed order, then memo and rows; every line, the
    // last one included, ends in CR LF.
    const QByteArray expected = "!;Datum:2003-05-14 13:45:10\r\n"
                                "!;Kolvo Version:\r\n"
                                "![Parametrar]\r\n"
                                "!T1 = 59,96544\r\n"
                                "!T2 = 0\r\n"
                                "!T2B = 0\r\n"
                                "!T3 = 0\r\n"
                                "!T4 = 0\r\n"
                                "!Periodtid = 0\r\n"
                                "!T7 = 0\r\n"
                                "!T8 = 0\r\n"
                                "!VMax = 0\r\n"
                                "!VTill = 0\r\n"
                                "!Reduceringstid = 0\r\n"
                                "!N_FelInnanLarm = 0\r\n"
                                "!TempSet = 0\r\n"
                                "!PulsKvotMax = 0\r\n"
                                "!PulsKvotMin = 0\r\n"
                                "!Reduceringsprocent = 0\r\n"
                                "!DriftTid = 0\r\n"
                                "!DriftGrans = 0\r\n"
                                "!PT = 0\r\n"
                                "!PN = 0\r\n"
                                "!Integrator = 0\r\n"
                                "!LarmMask = 0\r\n"
                                "!LarmTemp = 0\r\n"
                                "!MaxTid = 180\r\n"
                                "#Ny skruv monterad\r\n"
                                "612;45;-12;35\r\n"
                                "613;45;-10;35\r\n";
    QCOMPARE(FileBytes(path), expected);

    // The prefix argument replaces '!' at the start of every header line; mid(1, 2) picks the
    // version line and the section line.
    image.Point("Version").TextValue = QStringLiteral("2.3b");
    QCOMPARE(LoggHeaderLines(image.image, "P", kExampleTime, SwedishLocale()).mid(1, 2),
             (QStringList{"P;Kolvo Version:2.3b", "P[Parametrar]"}));
}

// Each row: locale, point, raw value; the snapshot line of the point's key.
void TestLogFile::snapshotValues_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("point");
    QTest::addColumn<int>("raw");
    QTest::addColumn<QString>("line");

    // 13 × 0.065536 = 0.851968 is written in full, not rounded to fewer decimals.
    QTest::newRow("exact product, not the shown 0,86") << "sv"
                                                       << "T1" << 13 << "!T1 = 0,851968";
    QTest::newRow("point locale") << "en"
                                  << "T1" << 13 << "!T1 = 0.851968";
    QTest::newRow("one unit") << "sv"
                              << "VTill" << 1 << "!VTill = 0,065536";
    QTest::newRow("Periodtid is T6") << "sv"
                                     << "T6" << 915 << "!Periodtid = 59,96544";
    // The largest raw value: 65535 × 0.065536 = 4294.90176.
    QTest::newRow("largest timer") << "sv"
                                   << "EEReduceringstid" << 65535 << "!Reduceringstid = 4294,90176";
    // Unscaled values get no group separators, even under "en".
    QTest::newRow("raw without separators") << "en"
                                            << "EEMaxtid" << 65535 << "!MaxTid = 65535";
    // Keys can differ from point names: this point's line is keyed "PT".
    QTest::newRow("PT") << "sv" << QString::fromUtf8("K-Värde Täljare") << 7 << "!PT = 7";
    QTest::newRow("PN") << "sv" << QString::fromUtf8("K-Värde Nämnare") << 8 << "!PN = 8";
    QTest::newRow("LarmMask") << "sv"
                              << "LarmMask" << 31 << "!LarmMask = 31";
}

void TestLogFile::snapshotValues() {
    QFETCH(QString, locale);
    QFETCH(QString, point);
    QFETCH(int, raw);
    QFETCH(QString, line);

    TestImage image;
    image.image.Point(point)->UpdateWithNoEvent(raw);
    const QStringList lines = LoggHeaderLines(image.image, "!", kExampleTime, LocaleNamed(locale));
    // 3 head lines plus 24 snapshot lines, whatever the point and locale.
    QCOMPARE(lines.size(), 3 + 24);
    // Keeps the text up to and including " = "; "!T2 = 0" gives "!T2 = ", which does not match
    // "!T2B = 0".
    const QString keyPrefix = line.left(line.indexOf(QLatin1String(" = ")) + 3);
    QStringList matching;
    for (const QString& header : lines) {
        if (header.startsWith(keyPrefix))
            matching.append(header);
    }
    // Exactly one header line carries the key, and it has the expected value.
    QCOMPARE(matching, QStringList{line});
}

void TestLogFile::rowsStopAtShortestSeries() {
    LogChart chart(kTempLogLayout);
    // The second series has only two samples, so only two rows are written and the third samples,
    // 3, 300 and 3000, are dropped.
    chart.Fill({{1, 2, 3}, {10, 20}, {100, 200, 300}, {1000, 2000, 3000}});
    QCOMPARE(LogFileLines({"!h"}, {"m"}, chart.series, SwedishLocale()),
             (QStringList{"!h", "#m", "1;10;100;1000", "2;20;200;2000"}));
}

// Each row: log, locale, free-text lines and series saved to a file and read back.
void TestLogFile::roundTrip_data() {
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("memo");
    QTest::addColumn<SeriesValues>("values");

    // Memo lines starting with '#' or '!', empty ones and ones with ';' survive, because each gets
    // one '#' added on writing and loses one on reading. The values compare exactly, so the
    // written text must parse back to the same doubles, 1e-6 and 1e20 included.
    QTest::newRow("temperature log, Swedish")
        << "temp"
        << "sv"
        << QStringList{"Ny skruv monterad",
                       "#börjar med brädgård",
                       "!börjar med utropstecken",
                       "",
                       "  blanks  ",
                       "a;b",
                       QString::fromUtf8("€ åäö")}
        << SeriesValues{{612.5, 600, -0.25}, {45, 46, 47}, {-12, -32768, 65535}, {35, 1e-6, 1e20}};
    QTest::newRow("sequence log, point locale")
        << "state"
        << "en" << QStringList{"#", ""}
        << SeriesValues{{1, 0}, {0, 1}, {1, 1}, {0, 0}, {1, 0}, {0.5, 2.25}};
    // An empty log writes no rows, but its memo line still comes back.
    QTest::newRow("empty log") << "temp"
                               << "sv" << QStringList{"bara text"} << SeriesValues{{}, {}, {}, {}};
    // Header only: the read gives empty series and no memo.
    QTest::newRow("nothing at all")
        << "state"
        << "sv" << QStringList{} << SeriesValues{{}, {}, {}, {}, {}, {}};
}

void TestLogFile::roundTrip() {
    QFETCH(QString, layout);
    QFETCH(QString, locale);
    QFETCH(QStringList, memo);
    QFETCH(SeriesValues, values);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("logg"));
    TestImage image;
    LogChart saved(LayoutNamed(layout));
    saved.Fill(values);
    // Header, memo and series are written with the same locale that reads them back below.
    SaveLogFile(path,
                LogFileLines(LoggHeaderLines(image.image, "!", kExampleTime, LocaleNamed(locale)),
                             memo, saved.series, LocaleNamed(locale)));

    LogChart read(LayoutNamed(layout));
    QStringList readMemo;
    // The file is read whole and split; reading must stop on no error.
    QCOMPARE(ReadInto(read, layout, ReadLogFileLines(path), readMemo, LocaleNamed(locale)),
             QString());
    QCOMPARE(read.Values(), values);
    QCOMPARE(readMemo, memo);
}

// Each kind makes SaveLogFile fail another way; "size limit" needs rlimit and SIGXFSZ, so it runs
// only on Unix.
void TestLogFile::failedSaveKeepsOldFile_data() {
    QTest::addColumn<QString>("kind");

    QTest::newRow("target is a folder") << "folder";
    QTest::newRow("folder does not exist") << "missing";
    QTest::newRow("read-only folder") << "read-only";
#ifdef Q_OS_UNIX
    QTest::newRow("write fails part way") << "size limit";
#endif
}

void TestLogFile::failedSaveKeepsOldFile() {
    QFETCH(QString, kind);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray old = "!old\r\n612;45;-12;35\r\n";
    QString path = dir.filePath(QStringLiteral("logg.Log"));
    QStringList lines{"!new", "1;2;3;4"};
    // The target name is a folder holding a file; the save must leave both as they were.
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("logg.Log")));
        WriteBytes(path + QStringLiteral("/inside.Log"), old);
    } else if (kind == QLatin1String("missing")) {
        // The parent folder does not exist, so there is no old file to keep.
        path = dir.filePath(QStringLiteral("missing/logg.Log"));
    } else {
        // Every other kind has an old file at the target for the save to keep.
        WriteBytes(path, old);
    }

    const bool readOnly = kind == QLatin1String("read-only");
    // Restores write permission however the test ends, early QVERIFY returns included. It is
    // declared after dir, so it runs before QTemporaryDir removes the folder.
    auto writable = qScopeGuard([&] {
        if (readOnly)
            QFile::setPermissions(dir.path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    if (readOnly) {
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        // Some users, such as root, can write despite the permissions; then the failure cannot be
        // produced and the row is skipped.
        QFile probe(dir.filePath(QStringLiteral("probe")));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QSKIP("permissions do not stop this user writing");
        }
    }

    // Taken after all setup, so any change the save makes shows in the comparison below.
    const QMap<QString, QByteArray> before = FolderContent(dir.path());
    QString message;
    {
#ifdef Q_OS_UNIX
        // Writes beyond 4 KiB fail (EFBIG) instead of raising SIGXFSZ, for
        // the time of the save only.
        const bool limited = kind == QLatin1String("size limit");
        rlimit previousLimit{};
        void (*previousHandler)(int) = SIG_DFL;
        if (limited) {
            // Each added line is 15 bytes with CR LF, about 30,000 bytes in all, far past the
            // 4096-byte limit, so the write fails part way through the file.
            lines.append(QStringList(2000, QStringLiteral("612;45;-12;35")));
            QCOMPARE(getrlimit(RLIMIT_FSIZE, &previousLimit), 0);
            rlimit limit = previousLimit;
            // A soft limit above the hard one would be rejected by setrlimit, hence the min.
            limit.rlim_cur = std::min<rlim_t>(4096, limit.rlim_max);
            // With SIGXFSZ ignored, an oversized write returns an error instead of ending the
            // process; the handler is set before the limit takes effect.
            previousHandler = std::signal(SIGXFSZ, SIG_IGN);
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
        }
        // Undoes the limit when this inner block ends, before the checks and later tests, in the
        // reverse order it was set.
        auto unlimited = qScopeGuard([&] {
            if (limited) {
                setrlimit(RLIMIT_FSIZE, &previousLimit);
                std::signal(SIGXFSZ, previousHandler);
            }
        });
#endif
        try {
            SaveLogFile(path, lines);
        } catch (const std::runtime_error& error) {
            message = QString::fromUtf8(error.what());
        }
    }
    // Every kind gives the same message, naming the target path.
    QCOMPARE(message, QStringLiteral("Cannot create file %1").arg(path));
    // Nothing in the folder changed: no partial file, no temporary file, and the old file
    // untouched.
    QCOMPARE(FolderContent(dir.path()), before);
}

void TestLogFile::saveReplacesFile() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("logg.Seq"));
    // The old file is longer than the new content, so any tail left from it would show in the
    // bytes.
    WriteBytes(path, QByteArray(5000, 'x'));
    // The empty QString becomes an empty line; the text is written in Windows-1252 with CR LF
    // after each line.
    SaveLogFile(path, {QString::fromUtf8("#Spjäll €"), QString()});
    QCOMPARE(FileBytes(path), QByteArray("#Spj\xe4ll \x80\r\n\r\n"));
    // Only the target remains: no temporary or backup file beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"logg.Seq"});
}

void TestLogFile::unreadableFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message"); // %1: the path
    // The folder, FIFO and device rows share this message.
    const QString notRegular = QString::fromUtf8(
        "%1 är ingen vanlig fil (utan en mapp, en enhet eller en namngiven pipe) och läses inte.");
    QTest::newRow("no such file") << "missing.Log"
                                  << "Cannot open file %1";
    // Refused before they are opened: reading a FIFO would block the window
    // (and the link with it) until something wrote into it; a device such as
    // /dev/zero would fill the memory.
    QTest::newRow("a folder") << "folder.Log" << notRegular;
    QTest::newRow("a FIFO") << "fifo.Log" << notRegular;
    // An absolute name is used as it stands instead of inside the temporary folder.
    QTest::newRow("a device") << "/dev/zero" << notRegular;
}

// The same refusals from both readers: the whole-file one and the one that
// reads a block at a time.
void TestLogFile::unreadableFile() {
    QFETCH(QString, name);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The folder and the FIFO are made for every row, so each relative name resolves to what its
    // row names.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.Log")));
    QCOMPARE(mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo.Log"))).constData(), 0600),
             0);
    const QString path = name.startsWith(u'/') ? name : dir.filePath(name);
    QStringList messages;
    // Each reader is tried separately, and only a thrown message is collected.
    try {
        ReadLogFileLines(path);
    } catch (const std::runtime_error& error) {
        messages << QString::fromUtf8(error.what());
    }
    try {
        TLogFileReader(path, kTempLogLayout, QLocale::c()).ReadAll();
    } catch (const std::runtime_error& error) {
        messages << QString::fromUtf8(error.what());
    }
    // Both readers must throw the same message; a reader that does not throw leaves fewer than two
    // messages.
    QCOMPARE(messages, QStringList(2, message.arg(path)));
}

void TestLogFile::blockReaderReadsAsTheLineReader_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("block");
    // Mixes CR LF, lone CR, lone LF, an empty line, a memo line and a comma fraction.
    const QByteArray rows = "!;Datum:x\r\n#note\r612;45;-12;35\n613;46\r\n\r\n614;4,5E1;1;2\r\n";
    // Small blocks split lines and line ends at every offset; 1 << 20 reads the whole file in one
    // block.
    for (const int block : {1, 2, 3, 7, 1 << 20}) {
        const QByteArray size = QByteArray::number(block);
        QTest::newRow("rows, blocks of " + size) << rows << block;
        QTest::newRow("no last line end, blocks of " + size)
            << QByteArray("612;45\r\n613") << block;
        // With block 4, the block ends after "\r", so the reader must not end a second line at the
        // LF that starts the next block.
        QTest::newRow("CR LF split, blocks of " + size) << QByteArray("1;2\r\n3;4\r") << block;
        QTest::newRow("byte-order mark, blocks of " + size)
            << QByteArray("\xEF\xBB\xBF!;Datum:x\r\n![Parametrar]\r\n1;2;3;4\r\n") << block;
        QTest::newRow("zero byte ends, blocks of " + size)
            << QByteArray("1;2;3;4\r\n5;6\0;7\r\n8;9\r\n") << block;
    }
}

void TestLogFile::blockReaderReadsAsTheLineReader() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, block);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("logg.Log"));
    WriteBytes(path, bytes);
    const QLocale swedish = LocaleNamed(QStringLiteral("sv"));
    // Step is called with the block size until AtEnd reports the file done.
    TLogFileReader reader(path, kTempLogLayout, swedish);
    while (!reader.AtEnd())
        reader.Step(block);

    LogChart lines(kTempLogLayout);
    QStringList memo;
    // The reference reads the same bytes as one whole text, split with SplitLogLines, through the
    // per-line reader.
    QCOMPARE(ReadInto(lines, QStringLiteral("temp"), SplitLogLines(bytes), memo, swedish),
             QString());
    QCOMPARE(reader.MemoLines(), memo);
    QList<QList<double>> values;
    // Converts each series the reader built into the same nested lists that LogChart::Values
    // gives.
    for (const TSeriesData& one : reader.Values()) {
        QList<double> column;
        for (qsizetype i = 0; i < one.Count(); ++i)
            column << one.Y(i);
        values << column;
    }
    QCOMPARE(values, lines.Values());
}

void TestLogFile::badLinesNameWhereTheyAre_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message"); // %1: the path
    QTest::addColumn<int>("rowsRead");
    QTest::newRow("a line beyond 64 KiB")
        << "!;Datum:x\r\n612;45\r\n" + QByteArray(70'000, '7') + "\r\n613;46\r\n"
        << QString::fromUtf8("Rad 3 i %1 är längre än 65536 tecken: ingen loggfil har så långa "
                             "rader.")
        << 1;
    QTest::newRow("an endless line") << QByteArray(300'000, ';')
                                     << QString::fromUtf8("Rad 1 i %1 är längre än 65536 "
                                                          "tecken: ingen loggfil har så långa "
                                                          "rader.")
                                     << 0;
    // The bad field is quoted as its first 59 characters and an ellipsis; this message has no path
    // in it.
    QTest::newRow("a long bad field quoted short") << "612;45\r\n" + QByteArray(500, 'x') + "\r\n"
                                                   << QString::fromUtf8("'") + QString(59, u'x') +
                                                          QString::fromUtf8("…' is not a valid "
                                                                            "floating point value")
                                                   << 1;
}

// A line that cannot be a log's stops the read, named by its number, and
// quotes no more than a few words of itself; the rows before it are read.
void TestLogFile::badLinesNameWhereTheyAre() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QFETCH(int, rowsRead);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("logg.Log"));
    WriteBytes(path, bytes);
    // Under the C locale a comma is no decimal mark.
    TLogFileReader reader(path, kTempLogLayout, QLocale::c());
    QString error;
    try {
        while (!reader.AtEnd())
            reader.Step(4096);
    } catch (const std::runtime_error& failure) {
        error = QString::fromUtf8(failure.what());
    }
    // Only messages that name the file get the path filled in.
    QCOMPARE(error, message.contains(u'%') ? message.arg(path) : message);
    // Counts the data rows added before the bad line stopped the read.
    QCOMPARE(reader.Rows(), qint64(rowsRead));
    // Well under the 300,000-byte line, so the reader stopped soon after passing the
    // 65536-character limit instead of collecting the whole line.
    QVERIFY(reader.BytesRead() < 200'000); // stopped, not gathering the line
}

void TestLogFile::fullDiskKeepsTheOldFile_data() {
    QTest::addColumn<QString>("writer");
    // Small enough to sit in the file's buffer: only the flush meets the
    // full disk.
    QTest::newRow("log lines") << "lines";
    QTest::newRow("bytes at once") << "bytes";
    QTest::newRow("rows a block at a time") << "rows";
    QTest::newRow("a head before copied rows") << "copy";
}

// A save onto a full disk reports "Cannot create file" and leaves the good
// file it was to replace as it was, with no fragment beside it.
void TestLogFile::fullDiskKeepsTheOldFile() {
    QFETCH(QString, writer);
    // Mounting needs root; without a mounted disk the test is skipped.
    SmallDisk disk;
    if (!disk.Mounted())
        QSKIP("a small disk cannot be mounted (needs root)");
    const QString path = disk.FilePath(QStringLiteral("logg.Log"));
    const QString rows = disk.FilePath(QStringLiteral("rader.Log"));
    // Both files hold the old content; the rows file is also the source that the "copy" writer
    // reads from.
    const QByteArray old = "!;Datum:x\r\n612;45;-12;35\r\n613;45;-10;35\r\n";
    WriteBytes(path, old);
    WriteBytes(rows, old);
    // Filled only after the old files are written, so they exist and only the new save meets the
    // full disk.
    disk.Fill();
    // File names before the save; the same list afterwards shows that no fragment was left.
    const QStringList before = QDir(disk.Path()).entryList(QDir::Files | QDir::Hidden);
    QString message;
    try {
        if (writer == QLatin1String("lines")) {
            SaveLogFile(path, {"!new", "1;2;3;4"});
        } else if (writer == QLatin1String("bytes")) {
            SaveWholeFile(path, "1;2;3;4\r\n");
        } else if (writer == QLatin1String("rows")) {
            // A head and 10 rows, each row produced by the callback as its number and CR LF.
            TRowFileWriter(path, "!new\r\n", 10, [](qsizetype row, QByteArray& out) {
                out += QByteArray::number(row) + "\r\n";
            }).WriteAll();
        } else {
            SaveWholeFile(path, "!new\r\n", rows, 10);
        }
    } catch (const std::runtime_error& error) {
        message = QString::fromUtf8(error.what());
    }
    QCOMPARE(message, QStringLiteral("Cannot create file %1").arg(path));
    // The old file keeps its bytes after the failed save.
    QCOMPARE(FileBytes(path), old);
    QCOMPARE(QDir(disk.Path()).entryList(QDir::Files | QDir::Hidden), before);
    // With room again, the same save succeeds.
    disk.Free();
    // Succeeds once there is room, so the failure came from the full disk and not from the path.
    SaveWholeFile(path, "1;2;3;4\r\n");
    QCOMPARE(FileBytes(path), QByteArray("1;2;3;4\r\n"));
}

void TestLogFile::controllerTextCannotBreakAFile_data() {
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<QString>("written");
    // The explicit length keeps the zero byte in the text.
    QTest::newRow("zero byte") << QByteArray("1.0\0", 4) << "1.0?";
    // The LF becomes '?', so the "7" stays in the version line instead of starting a row of its
    // own.
    QTest::newRow("line feed and a number") << QByteArray("1.0\n7") << "1.0?7";
    QTest::newRow("carriage return") << QByteArray("1.0\r") << "1.0?";
    QTest::newRow("tab and delete") << QByteArray("1\t0\x7f") << "1?0?";
    QTest::newRow("plain") << QByteArray("2.31") << "2.31";
}

// A version text with control characters in it goes into the header as
// one line with '?' for them: the file reads back every row, and nothing of
// the text becomes a sample.
void TestLogFile::controllerTextCannotBreakAFile() {
    QFETCH(QByteArray, version);
    QFETCH(QString, written);
    TestImage image;
    // FromAnsi turns the raw bytes into the point's text.
    image.image.Point(QStringLiteral("Version"))->TextValue = FromAnsi(version);
    const QLocale locale = LocaleNamed(QStringLiteral("sv"));
    LogChart saved(kTempLogLayout);
    saved.Fill({{612, 613}, {45, 45}, {-12, -10}, {35, 35}});
    const QStringList header = LoggHeaderLines(image.image, "!", kExampleTime, locale);
    // LogFileText gives the bytes a save would write, without touching a file.
    const QByteArray bytes = LogFileText(LogFileLines(header, {}, saved.series, locale));
    const QStringList lines = SplitLogLines(bytes);
    // The header lines plus the two data rows, with no memo: the version text added no line.
    QCOMPARE(lines.size(), header.size() + 2);
    // The version line is the second header line, with one '?' for each control character.
    QCOMPARE(lines[1], QStringLiteral("!;Kolvo Version:") + written);
    LogChart read(kTempLogLayout);
    QStringList memo;
    QCOMPARE(ReadInto(read, QStringLiteral("temp"), lines, memo, locale), QString());
    // Reading succeeds and gives back exactly the saved rows, so no part of the version became a
    // sample.
    QCOMPARE(read.Values(), saved.Values());
}
