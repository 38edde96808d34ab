/*
 * Tests the owner-facing counters. TOwnerCounters turns burner statistics into pellets, energy,
 * per-day and store figures. CounterFile turns those figures into JSON and rejects malformed
 * files, and TCounterKeeper loads and writes that file at an interval. TStoreSetting and
 * TCleaningButton apply remote commands to the counters and keep the result through the keeper.
 * Counters are built from a feed rate in kg per hour and an energy content in kWh per kg. Each
 * Advance passes the run's statistics so far, not a difference, together with the time they were
 * seen.
 */
#include "tst_ownercounters.h"

#include "cleaningbutton.h"
#include "counterfile.h"
#include "counterkeeper.h"
#include "ownercounters.h"
#include "safefile.h"
#include "storesetting.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Noon of a Monday, local time.
const QDateTime kMonday(QDate(2026, 12, 14), QTime(12, 0));

// The statistics of one run after `screwSeconds` of feed and `burnSeconds`
// of flame, with `starts` starts.
TBurnerFigures Run(double screwSeconds, double burnSeconds = 0, int starts = 0) {
    // Fields not set here keep their defaults; fileReadsBackWhatWasWritten sets the rest by hand.
    TBurnerFigures figures;
    figures.ScrewSeconds = screwSeconds;
    figures.BurnSeconds = burnSeconds;
    figures.Starts = starts;
    return figures;
}

} // namespace

// At 7.2 kg/h, 500 s of feed give 1 kg, and at 4.8 kWh/kg 4.8 kWh.
void TestOwnerCounters::countsGrowWithTheStatistics() {
    // At 7.2 kg/h, 1 kg takes 3600 / 7.2 = 500 s of feed, which the Run values in these tests rely
    // on.
    TOwnerCounters counters(7.2, 4.8);
    // The figures are cumulative. 250 s and then 500 s add 0.5 kg each, for 1 kg in all, while
    // Burner holds the latest figures.
    counters.Advance(Run(250, 600, 1), kMonday);
    counters.Advance(Run(500, 1200, 2), kMonday);
    const TOwnerCounts& counts = counters.Counts();
    QCOMPARE(counts.PelletsKg, 1.0);
    QCOMPARE(counts.EnergyKWh, 4.8);
    QCOMPARE(counts.SinceCleaningKg, 1.0);
    QCOMPARE(counts.Burner.ScrewSeconds, 500.0);
    QCOMPARE(counts.Burner.Starts, 2);
    QCOMPARE(counts.TodayKg, 1.0);
    QCOMPARE(counts.TodayBurnSeconds, 1200.0);
    QCOMPARE(counts.TodayStarts, 2);
    // The same statistics again add nothing.
    counters.Advance(Run(500, 1200, 2), kMonday);
    QCOMPARE(counters.Counts().PelletsKg, 1.0);
    counters.Cleaned();
    // After Cleaned, the 250 s beyond the last 500 s give 0.5 kg since cleaning, and the total
    // reaches 1.5 kg.
    counters.Advance(Run(750, 1200, 2), kMonday);
    QCOMPARE(counters.Counts().SinceCleaningKg, 0.5);
    QCOMPARE(counters.Counts().PelletsKg, 1.5);
}

// A new run's statistics begin at 0; the counts go on from the former run's.
void TestOwnerCounters::goOnFromAFormerRun() {
    TOwnerCounters first(7.2, 4.8);
    first.Advance(Run(1000, 0, 3), kMonday);
    TOwnerCounters second(7.2, 4.8);
    // Resume takes the former counts. The new run's first Advance only sets its starting point, so
    // Run(0) must leave every count as it was.
    second.Resume(first.Counts());
    second.Advance(Run(0), kMonday);
    QCOMPARE(second.Counts(), first.Counts());
    // 500 s adds 1 kg to the 2 kg carried over, and 1 start to the 3 carried over. Everything fell
    // on the same date, so today's starts are 4 as well.
    second.Advance(Run(500, 0, 1), kMonday);
    QCOMPARE(second.Counts().PelletsKg, 3.0);
    QCOMPARE(second.Counts().Burner.Starts, 4);
    QCOMPARE(second.Counts().TodayStarts, 4);
}

void TestOwnerCounters::todayBeginsAgainAtANewDate() {
    TOwnerCounters counters(7.2, 4.8);
    counters.Advance(Run(500, 3600, 2), kMonday);
    // The difference of 500 s feed, 400 s burn and 1 start goes to the new date. The former day's
    // figures leave the Today fields, while the totals go on to 2 kg and 3 starts.
    counters.Advance(Run(1000, 4000, 3), kMonday.addDays(1));
    const TOwnerCounts& counts = counters.Counts();
    QCOMPARE(counts.Today, kMonday.date().addDays(1));
    // What grew in the call that met the new date counts for the new day.
    QCOMPARE(counts.TodayKg, 1.0);
    QCOMPARE(counts.TodayBurnSeconds, 400.0);
    QCOMPARE(counts.TodayStarts, 1);
    QCOMPARE(counts.PelletsKg, 2.0);
    QCOMPARE(counts.Burner.Starts, 3);
}

// The store counts down with the pellets burnt, never below 0, and lasts
// as long as the mean burn of the last seven days (or of the time counted,
// when shorter) says.
void TestOwnerCounters::storeCountsDownAndTellsTheDaysLeft() {
    TOwnerCounters counters(7.2, 4.8);
    const QDateTime start = kMonday.addDays(-10);
    // The first Advance fixes the starting point and the time counted. With no store set, there is
    // no estimate.
    counters.Advance(Run(0), start);
    QCOMPARE(StoreDaysLeft(counters.Counts(), start), std::nullopt); // no store set
    // Day d reports d x 3000 s in all, so each day adds 3000 s, which is 6 kg. Ten days take 60 kg
    // from 100, which leaves 40, and the daily list keeps only kWindowDays days.
    counters.SetStore(100);
    // 6 kg a day for ten days: the window holds seven of them.
    for (int day = 1; day <= 10; ++day)
        counters.Advance(Run(day * 3000.0), start.addDays(day));
    QCOMPARE(counters.Counts().StoreKg, 40.0);
    QCOMPARE(counters.Counts().DailyKg.size(), TOwnerCounters::kWindowDays);
    // At noon, the window runs from six days ago at midnight: 6.5 days with
    // 7 x 6 = 42 kg (today's came at noon).
    const std::optional<double> left = StoreDaysLeft(counters.Counts(), kMonday);
    QVERIFY(left);
    QVERIFY2(qAbs(*left - 40.0 / (42.0 / 6.5)) < 1e-9, qPrintable(QString::number(*left)));
    // Another 30000 s is 60 kg, more than the 40 kg left, so the store stops at 0.
    counters.Advance(Run(30000 + 30000), kMonday.addSecs(60));
    QCOMPARE(counters.Counts().StoreKg, 0.0);

    // Counted for less than a week: the mean of the time counted.
    TOwnerCounters young(7.2, 4.8);
    young.Advance(Run(0), kMonday);
    young.SetStore(30);
    young.Advance(Run(1500), kMonday.addSecs(6 * 3600)); // 3 kg in a quarter of a day
    // 1500 s is 3 kg, leaving 27 of 30. Six hours is a quarter day, so the mean is 3 / 0.25 = 12
    // kg a day, and 27 / 12 = 2.25 days.
    QVERIFY(qAbs(*StoreDaysLeft(young.Counts(), kMonday.addSecs(6 * 3600)) - 27.0 / 12.0) < 1e-9);
    // Asked 30 minutes into the count, StoreDaysLeft is expected to give no estimate.
    QCOMPARE(StoreDaysLeft(young.Counts(), kMonday.addSecs(30 * 60)), std::nullopt);
}

void TestOwnerCounters::fileReadsBackWhatWasWritten() {
    TOwnerCounters counters(6.5, 4.7);
    // Fractional values and extra run fields, plus a cleaning, a store and a change of date, give
    // the round trip figures that differ from the defaults.
    TBurnerFigures run = Run(1234.5, 3000.25, 7);
    run.Ignitions = 6;
    run.FailedStarts = 1;
    run.FlamesLost = 2;
    run.IgnitionSeconds = 612.5;
    run.LongestIgnition = 140.75;
    run.ObservedSeconds = 86400;
    counters.Advance(run, kMonday);
    counters.Cleaned();
    counters.SetStore(420.5);
    counters.Advance(Run(1300, 3000.25, 7), kMonday.addDays(1));
    QCOMPARE(CounterFile::FromJson(CounterFile::ToJson(counters.Counts())), counters.Counts());
}

void TestOwnerCounters::badFiles_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("message");
    // Each row is made by text replacement in the default counts' JSON, so it depends on ToJson
    // writing `"key": value` with one space. A replacement that matched nothing would leave a good
    // file, and the row would fail with "taken".
    const QByteArray good = CounterFile::ToJson(TOwnerCounts{});
    QTest::newRow("not JSON") << QByteArray("{\"format\": 1,") << "not a JSON object";
    QTest::newRow("a list") << QByteArray("[1]") << "not a JSON object";
    QTest::newRow("other format") << QByteArray(good).replace("\"format\": 1", "\"format\": 2")
                                  << "unknown format";
    QTest::newRow("count missing") << QByteArray(good).replace("\"pellets_kg\"", "\"pellet_kg\"")
                                   << "\"pellets_kg\" is missing or not a count";
    QTest::newRow("negative") << QByteArray(good).replace("\"energy_kwh\": 0", "\"energy_kwh\": -1")
                              << "\"energy_kwh\" is missing or not a count";
    QTest::newRow("text") << QByteArray(good).replace("\"starts\": 0", "\"starts\": \"0\"")
                          << "\"starts\" is missing or not a count";
    QTest::newRow("part of a start") << QByteArray(good).replace("\"starts\": 0", "\"starts\": 0.5")
                                     << "\"starts\" is not a whole count";
    // The default writes "today" as an empty string; a month of 13 makes it no date at all.
    QTest::newRow("no date") << QByteArray(good).replace("\"today\": \"\"",
                                                         "\"today\": \"2026-13-01\"")
                             << "\"today\" is not a date";
}

void TestOwnerCounters::badFiles() {
    QFETCH(QByteArray, json);
    QFETCH(QString, message);
    // FromJson must throw a std::runtime_error whose message holds the row's text; accepting the
    // JSON fails the row.
    try {
        CounterFile::FromJson(json);
        QFAIL("taken");
    } catch (const std::runtime_error& error) {
        QVERIFY2(QString::fromUtf8(error.what()).contains(message), error.what());
    }
}

void TestOwnerCounters::keeperWritesAtMostOnceAnInterval() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("counters.json"));
    TOwnerCounters counters(7.2, 4.8);
    QStringList log;
    // Writes at most once every 60 s. The keeper is bound to `counters` and reads it on each Tick.
    TCounterKeeper keeper(
        path, counters, [&log](const QString& line) { log << line; }, std::chrono::seconds(60));
    keeper.Load();
    // Loading when no file exists creates none.
    QVERIFY(!QFile::exists(path));
    const auto start = TCounterKeeper::TClock::now();
    counters.Advance(Run(500), kMonday);
    // Tick takes the time from the caller, so the interval is tested without waiting.
    keeper.Tick(start);
    QCOMPARE(keeper.Written().PelletsKg, 1.0); // the first change is written at once
    counters.Advance(Run(1000), kMonday);
    // 59 s is still inside the interval, so nothing is written. Written keeps reporting the file's
    // 1 kg, not the counters' 2 kg.
    keeper.Tick(start + std::chrono::seconds(59));
    QCOMPARE(keeper.Written().PelletsKg, 1.0); // told as the file holds it
    QCOMPARE(CounterFile::Load(path)->PelletsKg, 1.0);
    keeper.Tick(start + std::chrono::seconds(60));
    QCOMPARE(keeper.Written().PelletsKg, 2.0);
    QCOMPARE(CounterFile::Load(path)->PelletsKg, 2.0);
    counters.Advance(Run(1500), kMonday);
    // Flush writes whatever the interval.
    keeper.Flush();
    QCOMPARE(CounterFile::Load(path)->PelletsKg, 3.0);

    // The next run goes on from the file.
    TOwnerCounters next(7.2, 4.8);
    TCounterKeeper nextKeeper(path, next, [&log](const QString& line) { log << line; });
    // Loading resumes `next` from the file, so the following 500 s adds 1 kg to the 3 kg loaded.
    nextKeeper.Load();
    QCOMPARE(nextKeeper.Written().PelletsKg, 3.0);
    next.Advance(Run(500), kMonday);
    QCOMPARE(next.Counts().PelletsKg, 4.0);
}

void TestOwnerCounters::badFileIsMovedAsideAndCountsBeginAtZero() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("counters.json"));
    // Content that does not parse makes Load rename the file with ".bad", log the error once and
    // begin from default counts.
    SaveWholeFile(path, "{ not json");
    TOwnerCounters counters(7.2, 4.8);
    QStringList log;
    TCounterKeeper keeper(path, counters, [&log](const QString& line) { log << line; });
    keeper.Load();
    QVERIFY(!QFile::exists(path));
    QVERIFY(QFile::exists(path + QStringLiteral(".bad")));
    QCOMPARE(log.size(), 1);
    QVERIFY2(log.first().contains(QStringLiteral("not a JSON object")), qPrintable(log.first()));
    QCOMPARE(keeper.Written(), TOwnerCounts{});
}

void TestOwnerCounters::failedWriteKeepsWhatIsTold() {
    QTemporaryDir folder;
    // The folder "gone" does not exist, so writes fail until it is made. An interval of 0 lets
    // each Flush try.
    const QString path = folder.filePath(QStringLiteral("gone/counters.json"));
    TOwnerCounters counters(7.2, 4.8);
    QStringList log;
    TCounterKeeper keeper(
        path, counters, [&log](const QString& line) { log << line; }, std::chrono::milliseconds(0));
    counters.Advance(Run(500), kMonday);
    keeper.Flush();
    counters.Advance(Run(1000), kMonday);
    keeper.Flush();
    QCOMPARE(keeper.Written(), TOwnerCounts{});
    // Two failed flushes give a single log line. Written stays at the defaults, since nothing
    // reached the disk.
    QCOMPARE(log.size(), 1); // told once
    QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("gone"))));
    keeper.Flush();
    QCOMPARE(keeper.Written().PelletsKg, 2.0);
    // Once the folder exists, the next Flush writes the 2 kg and logs that writing works again.
    QCOMPARE(log.last(), QStringLiteral("counters: written again"));
}

// "Pellets i förrådet" from Home Assistant: the rules of a remote write.
void TestOwnerCounters::storeSetByTheRulesOfARemoteWrite() {
    QTemporaryDir folder;
    TOwnerCounters counters(7.2, 4.8);
    TCounterKeeper keeper(folder.filePath(QStringLiteral("counters.json")), counters,
                          [](const QString&) {});
    QDateTime now = kMonday;
    QList<QByteArray> results;
    QStringList audit;
    // 500 is the largest store accepted. `results` collects the JSON replies and `audit` the
    // logged lines, and `now` is the clock for the 10 s rule.
    TStoreSetting store(
        500, counters, keeper, [&results](const QByteArray& json) { results << json; },
        [&audit](const QString& line) { audit << line; }, [&now] { return now; });
    // Each row gives a payload, whether it was retained, seconds to move the clock, the expected
    // reply and the expected audit line. Rows run in order and depend on the ones before.
    const struct {
        const char* payload;
        bool retained;
        int secondsLater;
        const char* result;
        const char* line;
    } commands[] = {
        {"120", true, 0, R"({"ok":false,"reason":"retained command","value":null})",
         R"(set forrad "120": refused (retained command), value - kg)"},
        {"12,5", false, 0, R"({"ok":false,"reason":"not a plain number","value":null})",
         R"(set forrad "12,5": refused (not a plain number), value - kg)"},
        {"500.5", false, 0, R"({"ok":false,"reason":"outside 0..500","value":null})",
         R"(set forrad "500.5": refused (outside 0..500), value - kg)"},
        {"420", false, 0, R"({"ok":true,"reason":"","value":420})",
         R"(set forrad "420": ok (was -), value 420.0 kg)"},
        {"400", false, 9, R"({"ok":false,"reason":"set less than 10 s ago","value":420})",
         R"(set forrad "400": refused (set less than 10 s ago), value 420.0 kg)"},
        {"0", false, 1, R"({"ok":true,"reason":"","value":0})",
         R"(set forrad "0": ok (was 420.0), value 0.0 kg)"},
    };
    for (const auto& command : commands) {
        // The 9 s step keeps "400" within 10 s of the accepted "420", so it is refused. The next 1
        // s makes 10 s, and "0" is then accepted as a valid store.
        now = now.addSecs(command.secondsLater);
        store.Command(command.payload, command.retained);
        QCOMPARE(results.last(), QByteArray(command.result));
        QCOMPARE(audit.last(), QString::fromUtf8(command.line));
    }
    // There is one reply per command, refused ones included.
    QCOMPARE(results.size(), int(std::size(commands)));
    // Kept at once: the file has it.
    QCOMPARE(CounterFile::Load(keeper.Path())->StoreKg, 0.0);
    QVERIFY(CounterFile::Load(keeper.Path())->StoreSet);
}

// "Sotad": a press zeroes the pellets since the cleaning and keeps it; a
// retained press or another payload changes nothing.
void TestOwnerCounters::cleaningButtonZeroesWhatWasBurnt() {
    QTemporaryDir folder;
    TOwnerCounters counters(7.2, 4.8);
    TCounterKeeper keeper(folder.filePath(QStringLiteral("counters.json")), counters,
                          [](const QString&) {});
    // 1250 s at 7.2 kg/h is 2.5 kg, flushed so that the file holds it before any press.
    counters.Advance(Run(1250), kMonday); // 2.5 kg
    keeper.Flush();
    QList<QByteArray> results;
    QStringList audit;
    TCleaningButton button(
        counters, keeper, [&results](const QByteArray& json) { results << json; },
        [&audit](const QString& line) { audit << line; });
    // A retained press and a lowercase payload are both refused, and each reply still reports the
    // current 2.5 kg.
    button.Press("PRESS", true);
    button.Press("press", false);
    QCOMPARE(keeper.Written().SinceCleaningKg, 2.5);
    button.Press("PRESS", false);
    QCOMPARE(results, (QList<QByteArray>{R"({"ok":false,"reason":"retained command","value":2.5})",
                                         R"({"ok":false,"reason":"not PRESS","value":2.5})",
                                         R"({"ok":true,"reason":"","value":0})"}));
    QCOMPARE(audit,
             (QStringList{
                 R"(set sotad "PRESS": refused (retained command), burnt since cleaning 2.5 kg)",
                 R"(set sotad "press": refused (not PRESS), burnt since cleaning 2.5 kg)",
                 R"(set sotad "PRESS": ok, burnt since cleaning 0.0 kg)"}));
    // The accepted press zeroes only the amount since cleaning and reaches the file; total pellets
    // stay at 2.5 kg.
    QCOMPARE(CounterFile::Load(keeper.Path())->SinceCleaningKg, 0.0);
    QCOMPARE(CounterFile::Load(keeper.Path())->PelletsKg, 2.5);
}
