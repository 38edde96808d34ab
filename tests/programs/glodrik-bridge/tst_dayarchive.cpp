#include "tst_dayarchive.h"

#include "archivehealth.h"
#include "archivereader.h"
#include "coresupport.h"
#include "dayarchive.h"
#include "logfile.h"
#include "logfilereader.h"
#include "smalldisk.h"
#include "tprocessimage.h"
#include "tzuio.h"

namespace {

struct ArchiveFixture {
    QTemporaryDir folder;
    QObject owner; // the points' owner: they go with it
    TProcessImage image{&owner, {}};
    QDateTime now{QDate(2026, 12, 13), QTime(23, 59, 58)};
    LocaleScope locale{QLocale(QLocale::Swedish, QLocale::Sweden)};

    ArchiveFixture() {
        image.Point(QStringLiteral("Version"))->TextValue = QStringLiteral("1.07");
        image.Point(QStringLiteral("EETempSet"))->UpdateWithNoEvent(70);
    }
    std::unique_ptr<TDayArchive> Archive(int keepDays = 400) {
        return std::make_unique<TDayArchive>(folder.path(), keepDays, image,
                                             [this] { return now; });
    }
    QString Path(QDate day, const char* extension) const {
        return folder.filePath(day.toString(QStringLiteral("yyyy-MM-dd")) + u'.' +
                               QLatin1String(extension));
    }
    // A row of each log a second, the temperature counting up from `first`.
    void Record(TDayArchive& archive, int rows, int first) {
        for (int i = 0; i < rows; ++i) {
            archive.Record({double(first + i), 40, -12, 85}, {1, 0, 1, 1, 0, double(i % 2)});
            now = now.addSecs(1);
        }
    }
};

// The values of each series of a log file as the window's reader reads it.
std::vector<QList<double>> ReadBack(const QString& path, const LogLayout& layout) {
    TLogFileReader reader(path, layout, QLocale());
    reader.ReadAll();
    std::vector<QList<double>> series;
    for (const TSeriesData& values : reader.Values()) {
        QList<double> one;
        for (qsizetype i = 0; i < values.Count(); ++i)
            one.append(values.Y(i));
        series.push_back(one);
    }
    return series;
}

QStringList CsvLines(const QString& path) {
    return QString::fromUtf8(FileBytes(path)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

} // namespace

void TestDayArchive::rowsReadBackWithTheLogReaders() {
    ArchiveFixture f;
    f.now = QDateTime(QDate(2026, 12, 13), QTime(10, 0, 0));
    auto archive = f.Archive();
    f.Record(*archive, 3, 700);
    const QDate day(2026, 12, 13);
    const auto temperature = ReadBack(f.Path(day, "Log"), kTempLogLayout);
    QCOMPARE(temperature.size(), size_t(4));
    QCOMPARE(temperature[0], (QList<double>{700, 701, 702}));
    QCOMPARE(temperature[2], (QList<double>{-12, -12, -12}));
    const auto sequence = ReadBack(f.Path(day, "Seq"), kStateLogLayout);
    QCOMPARE(sequence[5], (QList<double>{0, 1, 0}));
    // The head: the date, the version and the parameters as they stood.
    const QStringList lines = ReadLogFileLines(f.Path(day, "Log"));
    QVERIFY(lines[0].startsWith(QStringLiteral("!;Datum:2026-12-13")));
    QCOMPARE(lines[1], QStringLiteral("!;Kolvo Version:1.07"));
    QVERIFY(lines.contains(QStringLiteral("!TempSet = 70")));
    // The CSV: both logs' series, the clock time and the second of the day's file.
    const QStringList csv = CsvLines(f.Path(day, "csv"));
    QCOMPARE(csv.size(), 4);
    QCOMPARE(csv[0],
             QString::fromUtf8("\xEF\xBB\xBFTid;Sekund;Temp;Matning;Integrator;"
                               "FotoCell.Intens;Termostat;Skruv;FotoCell;Rotor;Spjäll;Fläkt"));
    QCOMPARE(csv[2], QStringLiteral("2026-12-13 10:00:01;1;701;40;-12;85;1;0;1;1;0;1"));
}

void TestDayArchive::midnightBeginsNewFiles() {
    ArchiveFixture f; // 23:59:58
    auto archive = f.Archive();
    f.Record(*archive, 4, 1);
    const QDate first(2026, 12, 13), second(2026, 12, 14);
    QCOMPARE(ReadBack(f.Path(first, "Log"), kTempLogLayout)[0], (QList<double>{1, 2}));
    QCOMPARE(ReadBack(f.Path(second, "Log"), kTempLogLayout)[0], (QList<double>{3, 4}));
    QCOMPARE(ReadBack(f.Path(second, "Seq"), kStateLogLayout)[0].size(), 2);
    // The new day's file has a head of its own, dated that day, and its
    // seconds count from 0.
    QVERIFY(ReadLogFileLines(f.Path(second, "Log"))[0].startsWith(
        QStringLiteral("!;Datum:2026-12-14")));
    const QStringList csv = CsvLines(f.Path(second, "csv"));
    QCOMPARE(csv.size(), 3);
    QVERIFY(csv[1].startsWith(QStringLiteral("2026-12-14 00:00:00;0;3;")));
}

void TestDayArchive::restartAppendsAndDropsACutRow() {
    ArchiveFixture f;
    f.now = QDateTime(QDate(2026, 12, 13), QTime(8, 0, 0));
    const QDate day(2026, 12, 13);
    f.Record(*f.Archive(), 2, 10);
    // The program stopped half way through a row.
    for (const char* extension : {"Log", "Seq", "csv"}) {
        QFile file(f.Path(day, extension));
        QVERIFY(file.open(QIODevice::Append));
        file.write("99;4");
    }
    f.image.Point(QStringLiteral("EETempSet"))->UpdateWithNoEvent(75);
    f.Record(*f.Archive(), 2, 12);
    QCOMPARE(ReadBack(f.Path(day, "Log"), kTempLogLayout)[0], (QList<double>{10, 11, 12, 13}));
    QCOMPARE(ReadBack(f.Path(day, "Seq"), kStateLogLayout)[0].size(), 4);
    // One head: the file kept the parameters it began with.
    const QStringList lines = ReadLogFileLines(f.Path(day, "Log"));
    QCOMPARE(lines.filter(QStringLiteral("!;Datum:")).size(), 1);
    QVERIFY(lines.contains(QStringLiteral("!TempSet = 70")));
    const QStringList csv = CsvLines(f.Path(day, "csv"));
    QCOMPARE(csv.size(), 5);
    QVERIFY(csv[4].startsWith(QStringLiteral("2026-12-13 08:00:03;3;13;")));
}

// Each event goes to the file of its own day, is taken up again after a
// stop half way through a line, and reads back with the span it falls in.
void TestDayArchive::eventsReadBackWithTheirDays() {
    ArchiveFixture f;
    const QDate day(2026, 12, 13);
    const auto event = [](const QDateTime& time, TEventType type, const QString& text) {
        TEvent made;
        made.Time = time;
        made.Type = type;
        made.Text = text;
        return made;
    };
    const QList<TEvent> events{event(QDateTime(day, QTime(23, 59, 59)), TEventType::Brannare,
                                     QString::fromUtf8("Start; tändning → flamma")),
                               event(QDateTime(day.addDays(1), QTime(0, 0, 1)), TEventType::Larm,
                                     QStringLiteral("Pellets Slut")),
                               event(QDateTime(day.addDays(1), QTime(0, 5)),
                                     TEventType::Forbindelse,
                                     QString::fromUtf8("Förbindelsen tillbaka"))};
    {
        auto archive = f.Archive();
        archive->RecordEvent(events[0]);
        archive->RecordEvent(events[1]);
    }
    QVERIFY(QFile::exists(f.Path(day, "Evt")));
    QVERIFY(QFile::exists(f.Path(day.addDays(1), "Evt")));
    {
        // The program stopped half way through a line.
        QFile file(f.Path(day.addDays(1), "Evt"));
        QVERIFY(file.open(QIODevice::Append));
        file.write("!;H");
    }
    f.Archive()->RecordEvent(events[2]);

    TArchiveReader reader(f.folder.path(), day, day.addDays(1));
    while (!reader.AtEnd())
        reader.Step(1 << 16);
    QCOMPARE(reader.Events().size(), events.size());
    for (qsizetype i = 0; i < events.size(); ++i) {
        QCOMPARE(reader.Events()[i].Time, events[i].Time);
        QCOMPARE(reader.Events()[i].Type, events[i].Type);
        QCOMPARE(reader.Events()[i].Text, events[i].Text);
    }
}

void TestDayArchive::oldDaysAreRemoved() {
    ArchiveFixture f;
    f.now = QDateTime(QDate(2026, 12, 13), QTime(12, 0, 0));
    const QDate today = f.now.date();
    const QStringList kept{today.addDays(-30).toString(Qt::ISODate) + QStringLiteral(".Log"),
                           today.addDays(-30).toString(Qt::ISODate) + QStringLiteral(".csv"),
                           QStringLiteral("audit.log"), QStringLiteral("notes.txt")};
    const QStringList removed{today.addDays(-31).toString(Qt::ISODate) + QStringLiteral(".Log"),
                              today.addDays(-31).toString(Qt::ISODate) + QStringLiteral(".Seq"),
                              today.addDays(-31).toString(Qt::ISODate) + QStringLiteral(".Evt"),
                              today.addDays(-400).toString(Qt::ISODate) + QStringLiteral(".csv")};
    for (const QString& name : kept + removed)
        SaveWholeFile(f.folder.filePath(name), "x\r\n");
    auto archive = f.Archive(30);
    f.Record(*archive, 1, 1);
    for (const QString& name : kept)
        QVERIFY2(QFile::exists(f.folder.filePath(name)), qPrintable(name));
    for (const QString& name : removed)
        QVERIFY2(!QFile::exists(f.folder.filePath(name)), qPrintable(name));
    // A day later the oldest kept day goes too, when the new day begins.
    f.now = f.now.addDays(1);
    f.Record(*archive, 1, 2);
    QVERIFY(!QFile::exists(f.folder.filePath(kept[0])));
    QVERIFY(QFile::exists(f.folder.filePath(QStringLiteral("audit.log"))));
}

void TestDayArchive::fullDiskLeavesTheFilesAlike() {
    SmallDisk disk;
    if (!disk.Mounted())
        QSKIP("a small disk needs root to mount");
    ArchiveFixture f;
    f.now = QDateTime(QDate(2026, 12, 13), QTime(9, 0, 0));
    TDayArchive archive(disk.Path(), 400, f.image, [&f] { return f.now; });
    f.Record(archive, 3, 100);
    disk.Fill();
    // The files' last pages take some rows more; then every row fails.
    int rows = 0, failed = 0;
    for (; rows < 2000 && failed < 5; ++rows) {
        try {
            f.Record(archive, 1, 200 + rows);
        } catch (const std::runtime_error&) {
            ++failed;
        }
    }
    QCOMPARE(failed, 5);
    disk.Free();
    f.Record(archive, 2, 300);
    // Every file has the rows the others have, whole, and reads back.
    const auto temperature =
        ReadBack(disk.Path() + QStringLiteral("/2026-12-13.Log"), kTempLogLayout);
    const auto sequence =
        ReadBack(disk.Path() + QStringLiteral("/2026-12-13.Seq"), kStateLogLayout);
    const QStringList csv = CsvLines(disk.Path() + QStringLiteral("/2026-12-13.csv"));
    QCOMPARE(temperature[0].size(), sequence[0].size());
    QCOMPARE(qsizetype(temperature[0].size()), csv.size() - 1);
    QCOMPARE(temperature[0].first(), 100.0);
    QCOMPARE(temperature[0].last(), 301.0);
    QCOMPARE(temperature[0].size(), 3 + rows - failed + 2);
}

void TestDayArchive::failureIsToldWhileItLasts_data() {
    // What happens at which second, "fail:<text>" or "ok", and the log
    // lines and state after the last step.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<int>>("seconds");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("state");
    const QString full = QStringLiteral("fail:a.Log: No space left on device");
    QTest::newRow("written") << QStringList{QStringLiteral("ok"), QStringLiteral("ok")}
                             << QList<int>{0, 1} << QStringList{} << "ok";
    QTest::newRow("a failure every second for a minute")
        << QStringList(61, full) <<
        [] {
            QList<int> seconds;
            for (int i = 0; i <= 60; ++i)
                seconds << i;
            return seconds;
        }()
        << QStringList{QStringLiteral("archive: a.Log: No space left on device"),
                       QStringLiteral("archive: still not written after 60 s: a.Log: No space "
                                      "left on device")}
        << "a.Log: No space left on device";
    QTest::newRow("told once within the minute")
        << QStringList{full, full, full} << QList<int>{0, 30, 59}
        << QStringList{QStringLiteral("archive: a.Log: No space left on device")}
        << "a.Log: No space left on device";
    QTest::newRow("another reason at once")
        << QStringList{full, QStringLiteral("fail:b.Seq: Permission denied")} << QList<int>{0, 1}
        << QStringList{QStringLiteral("archive: a.Log: No space left on device"),
                       QStringLiteral("archive: b.Seq: Permission denied")}
        << "b.Seq: Permission denied";
    QTest::newRow("recovered") << QStringList{full, QStringLiteral("ok"), QStringLiteral("ok")}
                               << QList<int>{0, 5, 6}
                               << QStringList{QStringLiteral(
                                                  "archive: a.Log: No space left on device"),
                                              QStringLiteral("archive written again")}
                               << "ok";
    QTest::newRow("failing anew after recovering")
        << QStringList{full, QStringLiteral("ok"), full} << QList<int>{0, 5, 6}
        << QStringList{QStringLiteral("archive: a.Log: No space left on device"),
                       QStringLiteral("archive written again"),
                       QStringLiteral("archive: a.Log: No space left on device")}
        << "a.Log: No space left on device";
}

void TestDayArchive::failureIsToldWhileItLasts() {
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, seconds);
    QFETCH(QStringList, lines);
    QFETCH(QString, state);
    QStringList logged;
    TArchiveHealth health([&](const QString& line) { logged << line; });
    const TArchiveHealth::TClock::time_point start{};
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const auto now = start + std::chrono::seconds(seconds.value(i));
        if (steps[i] == QStringLiteral("ok"))
            health.Written(now);
        else
            health.Failed(steps[i].mid(5), now);
    }
    QCOMPARE(logged, lines);
    QCOMPARE(health.State(), state);
}
