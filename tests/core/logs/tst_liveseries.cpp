/*
 * Checks TLiveSeries against a TestImage fixture. Its series titles must match the saved log
 * layouts. Sampling must read the fixture's points, the callback given to the constructor and a
 * replaceable clock. Each log keeps its own series and times, and clearing one leaves the other.
 */
#include "tst_liveseries.h"

#include "liveseries.h"
#include "logfile.h"
#include "testimage.h"

#include <QTest>

namespace {

// Collects the titles in series order so they compare directly with a layout's Titles().
QStringList Titles(const QList<TLogSeries*>& series) {
    QStringList titles;
    for (const TLogSeries* one : series)
        titles << one->Title();
    return titles;
}

} // namespace

void TestLiveSeries::seriesAreTheFilesColumns() {
    TestImage fixture;
    // Passes nullptr as the callback because only the titles are checked here.
    const TLiveSeries live(fixture.image, nullptr);
    // What the charts draw is what a saved log's columns are named.
    QCOMPARE(Titles(live.TemperatureSeries()), kTempLogLayout.Titles());
    QCOMPARE(Titles(live.SequenceSeries()), kStateLogLayout.Titles());
}

void TestLiveSeries::samplesTakeThePointsAndTheClock() {
    TestImage fixture;
    // Captured by reference, so changing it before a sample changes what the fourth temperature
    // series records.
    int fotoProcent = 35;
    TLiveSeries live(fixture.image, [&fotoProcent] { return fotoProcent; });
    const QDateTime start(QDate(2026, 12, 14), QTime(8, 0, 0));
    QDateTime now = start;
    // Replacing Now makes the sample times fixed instead of following the wall clock.
    live.Now = [&now] { return now; };

    fixture.Point("Temperatur").UpdateWithNoEvent(683);
    fixture.Point("IntegratorIntern").UpdateWithNoEvent(0xFFFE); // -2 as plotted
    live.SampleTemperature();
    now = start.addSecs(1);
    fixture.Point("Temperatur").UpdateWithNoEvent(690);
    fotoProcent = 40;
    live.SampleTemperature();
    // The sequence log takes its first sample at start plus 1 s, as its own index 0.
    live.SampleSequence();

    const QList<TLogSeries*>& temperature = live.TemperatureSeries();
    QCOMPARE(temperature[0]->Count(), 2);
    QCOMPARE(temperature[0]->YValue(0), 683.0);
    QCOMPARE(temperature[0]->YValue(1), 690.0);
    QCOMPARE(temperature[2]->YValue(0), -2.0);
    QCOMPARE(temperature[3]->YValue(1), 40.0);
    QCOMPARE(live.TemperatureTimes().At(0), std::optional<QDateTime>(start));
    QCOMPARE(live.TemperatureTimes().At(1), std::optional<QDateTime>(start.addSecs(1)));
    // Each log keeps its own samples and times.
    QCOMPARE(live.SequenceSeries()[0]->Count(), 1);
    QCOMPARE(live.SequenceTimes().At(0), std::optional<QDateTime>(start.addSecs(1)));

    // Clearing the temperature log empties its series and times but leaves the sequence sample in
    // place.
    live.ClearTemperature();
    QCOMPARE(temperature[0]->Count(), 0);
    QCOMPARE(live.TemperatureTimes().Count(), 0);
    QCOMPARE(live.SequenceSeries()[0]->Count(), 1);
}
