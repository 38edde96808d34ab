#include "tst_seriesdata.h"

#include "seriesdata.h"
#include "tseriesoutline.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>

void TestSeriesData::fewPointsAreDrawnAsTheyAre() {
    TSeriesData data;
    for (double y : {3.0, -1.0, 4.0, 1.5, 9.0, 2.0})
        data.Append(y);
    const QVector<QCPGraphData> all = TSeriesOutline().Outline(data, 0, 5, 800);
    QCOMPARE(all.size(), 6);
    QCOMPARE(all[1].key, 1.0);
    QCOMPARE(all[1].value, -1.0);
    // A view between two points reaches one point beyond each of them.
    const QVector<QCPGraphData> middle = TSeriesOutline().Outline(data, 2.2, 2.8, 800);
    QCOMPARE(middle.size(), 4);
    QCOMPARE(middle.constFirst().key, 1.0);
    QCOMPARE(middle.constLast().key, 4.0);
    QVERIFY(TSeriesOutline().Outline(TSeriesData(), 0, 10, 800).isEmpty());
}

void TestSeriesData::outlineKeepsEveryExtreme_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    QTest::addColumn<int>("columns");
    QTest::newRow("groups from the data") << 5000 << 0.0 << 4999.0 << 300;
    QTest::newRow("blocks, whole view") << 200'000 << 0.0 << 199'999.0 << 1200;
    QTest::newRow("blocks, zoomed") << 200'000 << 12'345.6 << 150'000.2 << 700;
    QTest::newRow("partial last block") << 70'001 << 0.0 << 70'000.0 << 100;
    QTest::newRow("one column") << 10'000 << 0.0 << 9999.0 << 1;
    QTest::newRow("a power of two") << 65'536 << 0.0 << 65'535.0 << 64;
    QTest::newRow("view beyond the data") << 10'000 << -500.0 << 20'000.0 << 200;
}

void TestSeriesData::outlineKeepsEveryExtreme() {
    QFETCH(int, count);
    QFETCH(double, lower);
    QFETCH(double, upper);
    QFETCH(int, columns);
    QRandomGenerator random(count);
    TSeriesData data;
    std::vector<double> y;
    for (int i = 0; i < count; ++i) {
        // Steps and spikes, as the logs have them.
        y.push_back(random.bounded(100) == 0 ? random.bounded(2000) - 1000 : (i / 97) % 3);
        data.Append(y.back());
    }
    QCOMPARE(data.Count(), qsizetype(count));
    const QVector<QCPGraphData> outline = TSeriesOutline().Outline(data, lower, upper, columns);
    QVERIFY(outline.size() <= 2 * columns + 4);
    // Only values of the points of a column, at keys in order: a column's
    // values stand at its middle, less than a column and a block from them.
    const double perColumn = (upper - lower) / columns;
    for (int i = 0; i < outline.size(); ++i) {
        const double key = outline[i].key;
        const auto near = [&](double at) {
            return at >= 0 && at < count && std::fabs(at - key) <= perColumn + 128;
        };
        bool found = false;
        for (double at = std::max(0.0, std::ceil(key - perColumn - 128)); near(at) && !found; ++at)
            found = y[size_t(at)] == outline[i].value;
        QVERIFY2(found, qPrintable(QStringLiteral("point %1 at %2").arg(i).arg(key)));
        if (i > 0)
            QVERIFY(outline[i].key >= outline[i - 1].key);
    }
    // Every column shows its lowest and highest point: between any two
    // neighbouring outline points no point lies outside their values
    // by more than a column's extremes allow, so check the stretch's
    // extremes, its ends and each aligned stretch of a column's width.
    const int first = std::max(0, int(std::floor(lower)));
    const int last = std::min(count - 1, int(std::ceil(upper)));
    QVERIFY(outline.constFirst().key <= first);
    QVERIFY(outline.constLast().key >= last);
    const qsizetype width = std::max<qsizetype>(1, (last - first + 1) / columns);
    for (int from = first; from <= last; from += int(width)) {
        const int to = std::min(last, from + int(width) - 1);
        const double low = *std::min_element(y.begin() + from, y.begin() + to + 1);
        const double high = *std::max_element(y.begin() + from, y.begin() + to + 1);
        // The outline points whose keys fall within the two groups around
        // this stretch must reach its extremes.
        double seenLow = INFINITY, seenHigh = -INFINITY;
        for (const QCPGraphData& point : outline)
            if (point.key >= from - 2 * width && point.key <= to + 2 * width) {
                seenLow = std::min(seenLow, point.value);
                seenHigh = std::max(seenHigh, point.value);
            }
        QVERIFY2(seenLow <= low && seenHigh >= high,
                 qPrintable(QStringLiteral("stretch %1..%2").arg(from).arg(to)));
    }
}

void TestSeriesData::newestPointsShowInTheOutline_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("fromEnd"); // where the spike is: 1 is the last point
    // 604 831 points: the newest 31 are not yet a whole block of 64.
    QTest::newRow("second to last") << 604'831 << 2;
    QTest::newRow("first of the newest") << 604'831 << 31;
    QTest::newRow("in the last whole block") << 604'831 << 63;
    QTest::newRow("the last point") << 604'831 << 1;
    QTest::newRow("whole blocks only") << 604'800 << 2;
}

// A spike among the newest points, before they make up a whole block of
// the outline, is drawn at once, not when its block is full.
void TestSeriesData::newestPointsShowInTheOutline() {
    QFETCH(int, count);
    QFETCH(int, fromEnd);
    TSeriesData data;
    for (int i = 0; i < count; ++i)
        data.Append(i == count - fromEnd ? 900 : 600);
    const QVector<QCPGraphData> outline = TSeriesOutline().Outline(data, 0, count - 1, 1232);
    QVERIFY(outline.size() <= 2 * 1232 + 4);
    // In the spike's own pixel column.
    const double perColumn = double(count - 1) / 1232;
    const bool shown = std::any_of(outline.begin(), outline.end(), [&](const QCPGraphData& point) {
        return std::fabs(point.key - (count - fromEnd)) <= perColumn / 2 + 1 && point.value == 900;
    });
    QVERIFY(shown);
}

// Values cleared, or replaced whole (a file read into the chart), are
// outlined afresh by the outline kept from before: only the new points.
void TestSeriesData::clearStartsAgain() {
    const auto falling = [](const QVector<QCPGraphData>& outline, double last) {
        if (outline.constFirst().value != 0.0 || outline.constLast().value != last)
            return false;
        for (qsizetype i = 1; i < outline.size(); ++i)
            if (!(outline[i].value < outline[i - 1].value))
                return false;
        return true;
    };
    TSeriesOutline kept;
    TSeriesData data;
    for (int i = 0; i < 300; ++i)
        data.Append(i);
    QCOMPARE(kept.Outline(data, 0, 299, 10).constLast().value, 299.0);
    data.Clear();
    QCOMPARE(data.Count(), qsizetype(0));
    for (int i = 0; i < 300; ++i)
        data.Append(-i);
    QVERIFY(falling(kept.Outline(data, 0, 299, 10), -299.0));
    TSeriesData replacement;
    for (int i = 0; i < 300; ++i)
        replacement.Append(-2 * i);
    data = std::move(replacement);
    QVERIFY(falling(kept.Outline(data, 0, 299, 10), -598.0));
}

void TestSeriesData::outlineAsTheDataGrowsIsTheOutlineAfresh_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("step");
    QTest::addColumn<double>("lowerShare");
    QTest::addColumn<double>("upperShare");
    QTest::addColumn<int>("columns");
    QTest::addColumn<bool>("refill");
    QTest::newRow("whole view, a point at a time") << 150'000 << 1 << 0.0 << 1.0 << 1200 << false;
    QTest::newRow("whole view, in bursts") << 150'000 << 997 << 0.0 << 1.0 << 1200 << false;
    QTest::newRow("few points a column") << 3000 << 7 << 0.0 << 1.0 << 700 << false;
    QTest::newRow("zoomed") << 150'000 << 61 << 0.2 << 0.7 << 900 << false;
    QTest::newRow("columns change") << 150'000 << 13 << 0.0 << 1.0 << -1 << false;
    QTest::newRow("cleared and filled again") << 150'000 << 5 << 0.0 << 1.0 << 1200 << true;
}

// Outlines taken again and again as points come give what an outline of
// the same points taken once gives.
void TestSeriesData::outlineAsTheDataGrowsIsTheOutlineAfresh() {
    QFETCH(int, count);
    QFETCH(int, step);
    QFETCH(double, lowerShare);
    QFETCH(double, upperShare);
    QFETCH(int, columns);
    QFETCH(bool, refill);
    QRandomGenerator random(count + step);
    TSeriesData grown;
    TSeriesOutline grownOutline; // kept from one outline to the next
    std::vector<double> y;
    const auto append = [&](int n) {
        for (int i = 0; i < n; ++i) {
            y.push_back(random.bounded(100) == 0 ? random.bounded(2000) - 1000
                                                 : (y.size() / 97) % 3);
            grown.Append(y.back());
        }
    };
    append(count);
    for (int round = 0; round < 30; ++round) {
        if (refill && round == 15) {
            // As many points as before, other values.
            grown.Clear();
            const size_t before = y.size();
            y.clear();
            append(int(before));
        } else {
            append(step);
        }
        const double last = double(y.size() - 1);
        const double lower = last * lowerShare;
        const double upper = last * upperShare;
        const int width = columns > 0 ? columns : 600 + round % 3 * 100;
        TSeriesData afresh;
        for (double value : y)
            afresh.Append(value);
        const QVector<QCPGraphData> expected =
            TSeriesOutline().Outline(afresh, lower, upper, width);
        const QVector<QCPGraphData> outline = grownOutline.Outline(grown, lower, upper, width);
        QCOMPARE(outline.size(), expected.size());
        for (qsizetype i = 0; i < outline.size(); ++i) {
            QCOMPARE(outline[i].key, expected[i].key);
            QCOMPARE(outline[i].value, expected[i].value);
        }
    }
}
