/*
 * Checks that a chart drawn from its kept lines matches one whose graphs draw themselves. Two
 * charts are built alike, one with kept lines on and one with them off. Both get the same samples,
 * and their grabbed images must be identical after every redraw, zoom, scroll, undo and resize.
 * Other tests count how many columns one new sample redraws. They also check that the outline
 * graph's pixel points round exactly as the axes' coordToPixel does.
 */
#include "tst_chartlines.h"

#include "tchart.h"
#include "toutlinegraph.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>

namespace {

using TValue = std::function<double(int index, QRandomGenerator& random)>;

// A chart as the logs build theirs: a series on the left axis and one on the
// right, a band with a stair-step series, the plot 600 pixels wide or so.
struct TLinesChart {
    // keptLines switches the chart's kept lines on or off; a false smoothing turns off
    // antialiasing of plottables.
    TLinesChart(bool keptLines, bool smoothing) {
        chart.resize(700, 420);
        chart.SetFixedRange(chart.yAxis, 500, 800);
        chart.yAxis2->setVisible(true);
        chart.SetFixedRange(chart.yAxis2, 0, 100);
        QCPAxis* band = chart.AddBand(70, 90);
        // The band axis spans 0..1, so toggle's and rare's 0 and 1 reach its edges, while beyond's
        // 450 and 850 fall outside it.
        chart.SetFixedRange(band, 0, 1);
        series << chart.AddSeries(QStringLiteral("Temp"), chart.yAxis, clRed)
               << chart.AddSeries(QStringLiteral("Matning"), chart.yAxis2, clGreen)
               << chart.AddSeries(QStringLiteral("Skruv"), band, clBlue, true);
        chart.Lines().SetEnabled(keptLines);
        if (!smoothing) // as while the user drags the chart
            chart.setNotAntialiasedElements(QCP::aePlottables);
        chart.show();
    }
    QImage Drawn() {
        // Replotting before the grab makes the image show every sample added since the last draw.
        chart.replot();
        return chart.grab().toImage();
    }
    TChart chart;
    QList<TChartSeries*> series;
};

} // namespace

void TestChartLines::keptLinesDrawTheGraphsPixels_data() {
    QTest::addColumn<int>("held");
    QTest::addColumn<TValue>("temperature");
    QTest::addColumn<TValue>("feed");
    QTest::addColumn<TValue>("screw");
    QTest::addColumn<bool>("smoothing");
    // A sawtooth inside the left axis: index 21 gives 747, index 22 wraps to 600 + 154 % 150 =
    // 604.
    const TValue sweep = [](int i, QRandomGenerator&) { return 600 + (i * 7) % 150; };
    // bounded(120.0) returns [0, 120), so values run from -10 to under 110, past both ends of the
    // right axis's 0..100.
    const TValue noise = [](int, QRandomGenerator& random) { return random.bounded(120.0) - 10; };
    // Flips between 0 and 1 every 30 samples.
    const TValue toggle = [](int i, QRandomGenerator&) { return (i / 30) % 2; };
    const TValue drift = [](int i, QRandomGenerator&) { return 650 + 60 * std::sin(i / 500.0); };
    // Steps through 30, 40, 50 and 60, holding each for 240 samples.
    const TValue steps = [](int i, QRandomGenerator&) { return 30 + 10 * ((i / 240) % 4); };
    // Zero for the first 61 samples of every 900, one otherwise.
    const TValue rare = [](int i, QRandomGenerator&) { return (i % 900) > 60 ? 1 : 0; };
    const TValue beyond = [](int i, QRandomGenerator&) { return i % 3 ? 450 : 850; };
    // Few points are smoothed and drawn by the graphs themselves.
    QTest::newRow("few points") << 300 << sweep << noise << toggle << true;
    QTest::newRow("few points, not smoothed") << 20 << sweep << noise << toggle << false;
    QTest::newRow("every column swept") << 60'000 << sweep << noise << toggle << true;
    QTest::newRow("slow drift") << 60'000 << drift << steps << rare << true;
    QTest::newRow("values beyond the axes") << 20'000 << beyond << noise << beyond << true;
}

// The chart drawn from its kept lines, redraw after redraw as samples come
// and the view is zoomed, scrolled and restored, against the same chart
// whose graphs draw themselves every time.
void TestChartLines::keptLinesDrawTheGraphsPixels() {
    QFETCH(int, held);
    QFETCH(TValue, temperature);
    QFETCH(TValue, feed);
    QFETCH(TValue, screw);
    QFETCH(bool, smoothing);
    TLinesChart kept(true, smoothing);
    TLinesChart drawn(false, smoothing);
    // Seeding with held makes each row's noise the same on every run.
    QRandomGenerator random(held);
    int index = 0;
    const auto append = [&](int count) {
        for (int i = 0; i < count; ++i, ++index) {
            // Each value is computed once and added to both charts, so the random noise is
            // identical in each.
            const std::array<double, 3> values{temperature(index, random), feed(index, random),
                                               screw(index, random)};
            for (int s = 0; s < 3; ++s) {
                kept.series[s]->AddY(values[size_t(s)]);
                drawn.series[s]->AddY(values[size_t(s)]);
            }
        }
    };
    const auto compare = [&](const char* step) {
        const QImage expected = drawn.Drawn();
        QVERIFY2(kept.Drawn() == expected, step);
    };
    append(held);
    compare("first redraw");
    for (int tick = 0; tick < 40; ++tick) {
        // The count grows with held: for 60,000 samples the factor is 60, giving 1, 61, 121 by
        // tick; for 300 the factor is max(1, 0) = 1, giving 1, 2, 3.
        append(1 + tick % 3 * std::max(1, held / 1000));
        compare("after appends");
        // Stops after the first mismatch, so one failure is reported instead of forty.
        if (QTest::currentTestFailed())
            return;
    }
    for (TLinesChart* chart : {&kept, &drawn})
        chart->chart.xAxis->setRange(held / 3.0, held / 3.0 + held / 7.0);
    compare("zoomed");
    for (TLinesChart* chart : {&kept, &drawn})
        chart->chart.xAxis->moveRange(held / 50.0);
    compare("scrolled");
    append(10);
    compare("appended while zoomed");
    for (TLinesChart* chart : {&kept, &drawn})
        chart->chart.UndoZoom();
    compare("zoom undone");
    for (TLinesChart* chart : {&kept, &drawn})
        chart->chart.resize(640, 400);
    compare("resized");
}

void TestChartLines::aNewSampleDrawsAFewColumnsAgain() {
    TLinesChart chart(true, true);
    // With 200,000 alternating samples, every column holds both extremes.
    for (int i = 0; i < 200'000; ++i)
        for (TChartSeries* series : chart.series)
            series->AddY(i % 2 ? 550 : 95);
    chart.Drawn();
    const int width = chart.chart.axisRect()->width();
    // The first draw must cover at least every column of the plot.
    QVERIFY(chart.chart.Lines().ColumnsDrawn() >= quint64(width)); // all of them at first
    for (int tick = 0; tick < 10; ++tick) {
        const quint64 before = chart.chart.Lines().ColumnsDrawn();
        for (TChartSeries* series : chart.series)
            series->AddY(tick % 2 ? 550 : 95);
        chart.Drawn();
        // Each new sample may redraw fewer than a tenth of the columns; a plot 600 pixels wide
        // allows at most 59.
        QVERIFY2(chart.chart.Lines().ColumnsDrawn() - before < quint64(width / 10),
                 qPrintable(QString::number(chart.chart.Lines().ColumnsDrawn() - before)));
    }
}

void TestChartLines::pixelPointsRoundAsTheAxes() {
    // Values that land on halfway between two pixels, give or take the last
    // bits of the arithmetic, where arithmetic that differs from the axes'
    // by a bit rounds the other way.
    TChart chart;
    chart.resize(700, 420);
    TChartSeries* series = chart.AddSeries(QStringLiteral("Temp"), chart.yAxis, clRed);
    chart.show();
    // Replotting lays out the axis rect, so its size is known before the samples are placed.
    chart.replot();
    const QRect plot = chart.axisRect()->rect();
    constexpr double kLower = -13.7;
    constexpr double kUpper = 911.3;
    chart.SetFixedRange(chart.yAxis, kLower, kUpper);
    const int held = 3 * plot.width();
    for (int i = 0; i < held; ++i) {
        // Walks the plot's pixel rows in turn; with a top of 10, i = 0 gives 10.5.
        const double halfway = plot.top() + i % plot.height() + 0.5;
        // Inverts the linear mapping in which the plot's bottom maps to kLower and one height up
        // maps to kUpper.
        series->AddY(kLower + (plot.bottom() - halfway) / plot.height() * (kUpper - kLower));
    }
    chart.replot();

    // An offscreen painter lets PixelLine run without a repaint of the shown chart.
    QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
    QCPPainter painter(&image);
    TOutlineGraph::TPixelLine line;
    const auto* graph = static_cast<const TOutlineGraph*>(series->Graph());
    QVERIFY(graph->PixelLine(&painter, line));
    // There is one pixel point per data point, so none are merged or dropped.
    QCOMPARE(line.Points.size(), graph->data()->size());
    for (int i = 0; i < line.Points.size(); ++i) {
        const QCPGraphData& point = graph->data()->at(i)[0];
        // The expected pixel is the axes' own coordToPixel, rounded with qRound.
        const QPoint expected(qRound(chart.xAxis->coordToPixel(point.key)),
                              qRound(chart.yAxis->coordToPixel(point.value)));
        QVERIFY2(line.Points[i] == expected,
                 qPrintable(QStringLiteral("point %1 (%2, %3)")
                                .arg(i)
                                .arg(point.key)
                                .arg(point.value, 0, 'g', 17)));
    }
}
