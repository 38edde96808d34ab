/*
 * Checks the burner statistics: time split over clock hours, start and ignition counts per hour,
 * the pellet weight estimated from screw time and capacity, and that the event feed counts no
 * screw time across a gap between reads longer than five seconds. The first three tests feed a
 * statistics object directly. The last goes through a feed whose clock is a local variable that
 * the test moves by hand.
 */
#include "tst_burnerstatistics.h"

#include "burnerstatistics.h"
#include "eventfeed.h"

#include <QTest>

namespace {

// A whole hour, so each test's offsets fall on either side of the 11:00 boundary.
const QDateTime kTen(QDate(2024, 3, 5), QTime(10, 0, 0));

} // namespace

void TestBurnerStatistics::timeIsSplitAtClockHours() {
    TBurnerStatistics statistics;
    // Burning and screwing from 10:59:30 to 11:00:45, 75 s in all: 30 s fall in hour ten and 45 s
    // in hour eleven.
    statistics.AddTime(kTen.addSecs(3570), kTen.addSecs(3645), true, true);
    // Screw only, 15 s more in hour eleven, so its screw time is 45 + 15 = 60 and all 60 s count
    // as observed, burning or not.
    statistics.AddTime(kTen.addSecs(3645), kTen.addSecs(3660), false, true);

    const QList<THourFigures> hours = statistics.Hours();
    QCOMPARE(hours.size(), 2);
    QCOMPARE(hours[0].Hour, kTen);
    QCOMPARE(hours[1].Hour, kTen.addSecs(3600));
    QCOMPARE(hours[0].Figures.BurnSeconds, 30.0);
    QCOMPARE(hours[1].Figures.BurnSeconds, 45.0);
    QCOMPARE(hours[1].Figures.ScrewSeconds, 60.0);
    QCOMPARE(hours[1].Figures.ObservedSeconds, 60.0);
    QCOMPARE(statistics.Total().BurnSeconds, 75.0);
    QCOMPARE(statistics.Total().ScrewSeconds, 90.0);
    QCOMPARE(statistics.HourOf(kTen.addSecs(3659)).ScrewSeconds, 60.0);
    // An hour with no recorded time gives empty figures.
    QCOMPARE(statistics.HourOf(kTen.addSecs(7200)).ObservedSeconds, 0.0);
}

void TestBurnerStatistics::ignitionsPerHour() {
    TBurnerStatistics statistics;
    statistics.AddStart(kTen.addSecs(580));
    statistics.AddIgnition(kTen.addSecs(600), 30);
    statistics.AddStart(kTen.addSecs(2950));
    statistics.AddIgnition(kTen.addSecs(3000), 50);
    statistics.AddStart(kTen.addSecs(3700));
    statistics.AddFailedStart(kTen.addSecs(3800));
    statistics.AddStart(kTen.addSecs(3880));
    statistics.AddIgnition(kTen.addSecs(3900), 20);

    // Hour ten holds the starts at 10:09:40 and 10:49:10 and ignitions of 30 and 50 s, so the
    // average is 40 and the longest 50.
    const TBurnerFigures ten = statistics.HourOf(kTen);
    QCOMPARE(ten.Starts, 2);
    QCOMPARE(ten.Ignitions, 2);
    QCOMPARE(ten.AverageIgnition(), std::optional(40.0));
    QCOMPARE(ten.LongestIgnition, 50.0);

    // Hour eleven holds two starts, one of them failed, and one ignition of 20 s.
    const TBurnerFigures eleven = statistics.HourOf(kTen.addSecs(3600));
    QCOMPARE(eleven.Starts, 2);
    QCOMPARE(eleven.FailedStarts, 1);
    QCOMPARE(eleven.LongestIgnition, 20.0);

    const TBurnerFigures& total = statistics.Total();
    QCOMPARE(total.Starts, 4);
    QCOMPARE(total.Ignitions, 3);
    QCOMPARE(total.FailedStarts, 1);
    // The average over all hours is (30 + 50 + 20) / 3.
    QCOMPARE(*total.AverageIgnition(), 100.0 / 3);
    QCOMPARE(total.LongestIgnition, 50.0);
    // With no ignitions the average is empty rather than a division by zero.
    QCOMPARE(TBurnerFigures().AverageIgnition(), std::nullopt);

    statistics.Clear();
    QCOMPARE(statistics.Total().Starts, 0);
    QVERIFY(statistics.Hours().isEmpty());
}

void TestBurnerStatistics::pelletEstimate_data() {
    QTest::addColumn<double>("screwSeconds");
    QTest::addColumn<double>("capacity");
    QTest::addColumn<double>("kg");

    // The weight is screw seconds × kg per hour / 3600, e.g. 1800 × 12 / 3600 = 6 and 90 × 8 /
    // 3600 = 0.2.
    QTest::newRow("half an hour at 12 kg/h") << 1800.0 << 12.0 << 6.0;
    QTest::newRow("no capacity set") << 1800.0 << 0.0 << 0.0;
    QTest::newRow("a negative capacity is none") << 1800.0 << -5.0 << 0.0;
    QTest::newRow("90 s at 8 kg/h") << 90.0 << 8.0 << 0.2;
}

void TestBurnerStatistics::pelletEstimate() {
    QFETCH(double, screwSeconds);
    QFETCH(double, capacity);
    QFETCH(double, kg);
    TBurnerStatistics statistics;
    statistics.SetCapacity(capacity);
    // The screw runs without burning for the whole span.
    statistics.AddTime(kTen, kTen.addMSecs(qint64(screwSeconds * 1000)), false, true);
    // Adding 1 to both sides keeps QCOMPARE's relative fuzzy comparison of doubles usable where
    // the expected weight is 0.
    QCOMPARE(statistics.PelletsKg(statistics.Total()) + 1.0, kg + 1.0);
}

void TestBurnerStatistics::noTimeAcrossAStandingPoll_data() {
    QTest::addColumn<int>("gapMs");
    QTest::addColumn<double>("screwSeconds");

    // Out1 is read five times, so four gaps count: 4 × 1 s = 4 and 4 × 5 s = 20, while gaps of
    // 5001 ms count nothing.
    QTest::newRow("reads a second apart") << 1000 << 4.0;
    QTest::newRow("at the longest gap counted") << 5000 << 20.0;
    QTest::newRow("a poll that stood") << 5001 << 0.0;
}

void TestBurnerStatistics::noTimeAcrossAStandingPoll() {
    // The screw runs from the first read on; Out1 is read every gapMs.
    QFETCH(int, gapMs);
    QFETCH(double, screwSeconds);
    QDateTime now = kTen;
    TEventHistory history;
    TBurnerStatistics statistics;
    // The lambda captures now by reference, so moving now moves the feed's clock.
    TEventFeed feed(history, statistics, [&] { return now; });
    feed.Connected(QStringLiteral("COM1"));
    feed.Read(u"Inputs", 0);
    feed.Read(u"PortC", 0);
    feed.Read(u"TermoState", 0);
    for (int i = 0; i < 5; ++i) {
        feed.Read(u"Out1", 0x08);
        // The clock moves after each read, so the last step leads to no read and adds no time.
        now = now.addMSecs(gapMs);
    }
    QCOMPARE(statistics.Total().ScrewSeconds, screwSeconds);
}
