#include "tst_seriesvalues.h"

#include "seriesdata.h"
#include "seriesvalues.h"

#include <QRandomGenerator>
#include <QTest>

#include <bit>
#include <cmath>

void TestSeriesValues::valuesReadBackToTheBit_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<qsizetype>("bytesPerValue"); // of the chunk it lands in
    const double nan = std::bit_cast<double>(quint64(0x7FF8'0000'0000'1234));
    QTest::newRow("a word") << 650.0 << qsizetype(2);
    QTest::newRow("lowest word") << -32768.0 << qsizetype(2);
    QTest::newRow("highest word") << 32767.0 << qsizetype(2);
    QTest::newRow("just above a word") << 32768.0 << qsizetype(4);
    QTest::newRow("just below a word") << -32769.0 << qsizetype(4);
    QTest::newRow("a half") << 1.5 << qsizetype(4);
    QTest::newRow("minus zero") << -0.0 << qsizetype(4);
    QTest::newRow("infinity") << -double(INFINITY) << qsizetype(4);
    QTest::newRow("a tenth") << 0.1 << qsizetype(8);
    QTest::newRow("beyond single precision") << 1e300 << qsizetype(8);
    QTest::newRow("below single precision") << 1e-46 << qsizetype(8);
    QTest::newRow("more digits than single") << 16'777'217.0 << qsizetype(8);
    QTest::newRow("a NaN with a payload") << nan << qsizetype(8);
}

// Every value reads back to the bit among plain readings before and after
// it, and takes the narrowest form that holds it.
void TestSeriesValues::valuesReadBackToTheBit() {
    QFETCH(double, value);
    QFETCH(qsizetype, bytesPerValue);
    TSeriesValues values;
    for (int i = 0; i < 100; ++i)
        values.Append(600 + i);
    values.Append(value);
    for (int i = 0; i < 100; ++i)
        values.Append(-i);
    QCOMPARE(values.Count(), qsizetype(201));
    QCOMPARE(std::bit_cast<quint64>(values[100]), std::bit_cast<quint64>(value));
    for (int i = 0; i < 100; ++i) {
        QCOMPARE(values[i], double(600 + i));
        QCOMPARE(values[101 + i], double(-i));
    }
    QCOMPARE(values.BytesHeld(), bytesPerValue * TSeriesValues::kChunkSize);
}

// A value that needs more room widens only the chunk it lands in.
void TestSeriesValues::aWideValueWidensItsChunkAlone() {
    TSeriesValues values;
    const qsizetype chunk = TSeriesValues::kChunkSize;
    for (qsizetype i = 0; i < 3 * chunk; ++i)
        values.Append(i == chunk + 5 ? 0.1 : double(i % 1000));
    QCOMPARE(values.BytesHeld(), (2 + 8 + 2) * chunk);
    for (qsizetype i = 0; i < 3 * chunk; ++i)
        QCOMPARE(values[i], i == chunk + 5 ? 0.1 : double(i % 1000));
    values.Clear();
    QCOMPARE(values.Count(), qsizetype(0));
    QCOMPARE(values.BytesHeld(), qsizetype(0));
    values.Append(2.5);
    QCOMPARE(values[0], 2.5);
}

// Shapes that move the extremes at many levels of blocks at once (a long
// rise or fall), at none (a level run, ties) and at random.
void TestSeriesValues::rangeOfAnyStretchIsTheScannedOne_data() {
    QTest::addColumn<QString>("shape");
    QTest::addColumn<int>("count");
    QTest::newRow("rising") << "rising" << 70'000;
    QTest::newRow("falling") << "falling" << 70'000;
    QTest::newRow("saw tooth") << "saw" << 100'000;
    QTest::newRow("level with rare spikes") << "level" << 100'000;
    QTest::newRow("random") << "random" << 100'000;
    QTest::newRow("a power of two") << "random" << 65'536;
    // Seconds without a sample (NaN): never an extreme unless all are.
    QTest::newRow("gaps") << "gaps" << 100'000;
    QTest::newRow("missing first") << "missing first" << 70'000;
}

void TestSeriesValues::rangeOfAnyStretchIsTheScannedOne() {
    QFETCH(QString, shape);
    QFETCH(int, count);
    QRandomGenerator random(count);
    std::vector<double> y;
    TSeriesData data;
    for (int i = 0; i < count; ++i) {
        double value = 0;
        if (shape == u"rising")
            value = i * 0.5;
        else if (shape == u"falling")
            value = -i;
        else if (shape == u"saw")
            value = i % 3000 - (i / 3000) % 7 * 100;
        else if (shape == u"gaps")
            value = (i / 3000) % 4 == 1 ? qQNaN() : random.bounded(1000);
        else if (shape == u"missing first")
            value = i < 40'000 ? qQNaN() : 40 - i % 50;
        else if (shape == u"level")
            value = random.bounded(500) == 0 ? random.bounded(2000) - 1000 : 20;
        else
            value = random.bounded(1000);
        y.push_back(value);
        data.Append(value);
    }
    for (int n = 0; n < 300; ++n) {
        qsizetype from = random.bounded(count);
        qsizetype to = n % 3 == 0 ? count - 1 : random.bounded(count);
        if (n % 10 == 0)
            from = 0;
        if (from > to)
            std::swap(from, to);
        double low = qQNaN(), high = qQNaN();
        for (qsizetype i = from; i <= to; ++i)
            if (!std::isnan(y[size_t(i)])) {
                low = std::isnan(low) ? y[size_t(i)] : std::min(low, y[size_t(i)]);
                high = std::isnan(high) ? y[size_t(i)] : std::max(high, y[size_t(i)]);
            }
        const auto [lowest, highest] = data.Range(from, to);
        const auto same = [](double a, double b) {
            return a == b || (std::isnan(a) && std::isnan(b));
        };
        QVERIFY2(same(lowest, low) && same(highest, high),
                 qPrintable(QStringLiteral("%1..%2: %3..%4, scanned %5..%6")
                                .arg(from)
                                .arg(to)
                                .arg(lowest)
                                .arg(highest)
                                .arg(low)
                                .arg(high)));
    }
}
