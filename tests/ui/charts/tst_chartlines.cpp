#include "tst_chartlines.h"

#include "tchart.h"
#include "tchartlines.h"
#include "toutlinegraph.h"

#include <QRandomGenerator>
#include <QTest>

#include <climits>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

using TValue = std::function<double(int index, QRandomGenerator& random)>;

// A chart as the logs build theirs: a series on the left axis and one on the
// right, a band with a stair-step series, the plot 600 pixels wide or so.
struct TLinesChart {
    TLinesChart(bool keptLines, bool smoothing) {
        chart.resize(700, 420);
        chart.SetFixedRange(chart.yAxis, 500, 800);
        chart.yAxis2->setVisible(true);
        chart.SetFixedRange(chart.yAxis2, 0, 100);
        QCPAxis* band = chart.AddBand(70, 90);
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
        chart.replot();
        return chart.grab().toImage();
    }
    TChart chart;
    QList<TChartSeries*> series;
};

// Nothing but the lines drawn in the plot: no grid, no ticks reaching into it.
void NothingElseInThePlot(TChart& chart) {
    for (QCPAxis* axis : {chart.xAxis, chart.yAxis, chart.xAxis2, chart.yAxis2}) {
        axis->grid()->setVisible(false);
        axis->setTicks(false);
        axis->setBasePen(Qt::NoPen);
    }
}

} // namespace

void TestChartLines::keptLinesDrawTheGraphsPixels_data() {
    QTest::addColumn<int>("held");
    QTest::addColumn<TValue>("temperature");
    QTest::addColumn<TValue>("feed");
    QTest::addColumn<TValue>("screw");
    QTest::addColumn<bool>("smoothing");
    const TValue sweep = [](int i, QRandomGenerator&) { return 600 + (i * 7) % 150; };
    const TValue noise = [](int, QRandomGenerator& random) { return random.bounded(120.0) - 10; };
    const TValue toggle = [](int i, QRandomGenerator&) { return (i / 30) % 2; };
    const TValue drift = [](int i, QRandomGenerator&) { return 650 + 60 * std::sin(i / 500.0); };
    const TValue steps = [](int i, QRandomGenerator&) { return 30 + 10 * ((i / 240) % 4); };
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
    QRandomGenerator random(held);
    int index = 0;
    const auto append = [&](int count) {
        for (int i = 0; i < count; ++i, ++index) {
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
        append(1 + tick % 3 * std::max(1, held / 1000));
        compare("after appends");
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
    for (int i = 0; i < 200'000; ++i)
        for (TChartSeries* series : chart.series)
            series->AddY(i % 2 ? 550 : 95);
    chart.Drawn();
    const int width = chart.chart.axisRect()->width();
    QVERIFY(chart.chart.Lines().ColumnsDrawn() >= quint64(width)); // all of them at first
    for (int tick = 0; tick < 10; ++tick) {
        const quint64 before = chart.chart.Lines().ColumnsDrawn();
        for (TChartSeries* series : chart.series)
            series->AddY(tick % 2 ? 550 : 95);
        chart.Drawn();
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
    NothingElseInThePlot(chart);
    chart.show();
    chart.replot();
    const QRect plot = chart.axisRect()->rect();
    constexpr double kLower = -13.7;
    constexpr double kUpper = 911.3;
    chart.SetFixedRange(chart.yAxis, kLower, kUpper);
    const int held = 3 * plot.width();
    for (int i = 0; i < held; ++i) {
        const double halfway = plot.top() + i % plot.height() + 0.5;
        series->AddY(kLower + (plot.bottom() - halfway) / plot.height() * (kUpper - kLower));
    }
    chart.replot();

    QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
    QCPPainter painter(&image);
    TOutlineGraph::TPixelLine line;
    const auto* graph = static_cast<const TOutlineGraph*>(series->Graph());
    QVERIFY(graph->PixelLine(&painter, line));
    QCOMPARE(line.Points.size(), graph->data()->size());
    for (int i = 0; i < line.Points.size(); ++i) {
        const QCPGraphData& point = graph->data()->at(i)[0];
        const QPoint expected(qRound(chart.xAxis->coordToPixel(point.key)),
                              qRound(chart.yAxis->coordToPixel(point.value)));
        QVERIFY2(line.Points[i] == expected, qPrintable(QStringLiteral("point %1 (%2, %3)")
                                                            .arg(i)
                                                            .arg(point.key)
                                                            .arg(point.value, 0, 'g', 17)));
    }
}

void TestChartLines::denseDataDrawsEveryColumn_data() {
    QTest::addColumn<int>("held");
    QTest::addColumn<TValue>("temperature");
    QTest::addColumn<int>("width");
    const TValue noise = [](int, QRandomGenerator& random) { return 600 + random.bounded(100); };
    const TValue wave = [](int i, QRandomGenerator&) { return 650 + 80 * std::sin(i / 40.0); };
    QTest::newRow("a week of noise") << 604'800 << noise << 700;
    QTest::newRow("a week of a fast wave") << 604'800 << wave << 700;
    QTest::newRow("a day, a narrow chart") << 86'400 << noise << 333;
    QTest::newRow("ten samples a column") << 6'500 << noise << 700;
}

// A dense band drawn column by column: in every pixel column of the plot the
// line covers, from top to bottom, the pixels of the lowest and the highest
// value of the samples that fall into that column, and no column is left
// empty.
void TestChartLines::denseDataDrawsEveryColumn() {
    QFETCH(int, held);
    QFETCH(TValue, temperature);
    QFETCH(int, width);
    TChart chart;
    chart.resize(width, 420);
    chart.SetFixedRange(chart.yAxis, 500, 800);
    TChartSeries* series = chart.AddSeries(QStringLiteral("Temp"), chart.yAxis, clRed);
    NothingElseInThePlot(chart);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    QRandomGenerator random(1);
    std::vector<double> values(static_cast<size_t>(held));
    for (int i = 0; i < held; ++i) {
        values[size_t(i)] = temperature(i, random);
        series->AddY(values[size_t(i)]);
    }
    chart.replot();
    const QImage image = chart.grab().toImage();
    const qreal scale = image.devicePixelRatio();
    const QCPAxis& x = *chart.xAxis;
    const QCPAxis& y = *chart.yAxis;
    // The pixel rows each column's samples reach, as the axes place them:
    // all of them, and those a block (64 samples) or more inside the
    // column's edges, which its own line must draw. Samples nearer an edge
    // may be drawn in the neighbouring column instead.
    struct TReach {
        int Top = INT_MAX;
        int Bottom = INT_MIN;
        void Add(int row) {
            Top = std::min(Top, row);
            Bottom = std::max(Bottom, row);
        }
    };
    std::map<int, TReach> all;
    std::map<int, TReach> inner;
    constexpr double kBlock = 64;
    const double perColumn = x.range().size() / chart.axisRect()->width();
    for (int i = 0; i < held; ++i) {
        const double pixel = x.coordToPixel(i);
        const int column = qRound(pixel);
        const int row = qRound(y.coordToPixel(values[size_t(i)]));
        all[column].Add(row);
        if (std::fabs(pixel - column) * perColumn <= perColumn / 2 - kBlock)
            inner[column].Add(row);
    }
    const QColor red = series->Colour();
    const auto isLine = [&](int column, int row) {
        const QColor pixel = image.pixelColor(int(column * scale), int(row * scale));
        return std::abs(pixel.red() - red.red()) + std::abs(pixel.green() - red.green()) +
                   std::abs(pixel.blue() - red.blue()) <
               60;
    };
    const QRect plot = chart.axisRect()->rect();
    QStringList faults;
    for (int column = plot.left(); column <= plot.right(); ++column) {
        if (!all.count(column))
            continue;
        TReach drawn;
        for (int row = plot.top(); row <= plot.bottom(); ++row)
            if (isLine(column, row))
                drawn.Add(row);
        // Never beyond what the column and its neighbours hold (the line is a
        // pixel wide: a pixel more is its stroke).
        TReach near;
        for (int at = column - 1; at <= column + 1; ++at)
            if (all.count(at)) {
                near.Add(all[at].Top);
                near.Add(all[at].Bottom);
            }
        // Inside its own samples' reach every pixel is drawn; the very ends
        // may fall to the neighbour column as the line is rasterised.
        const TReach own = inner.count(column) ? inner[column] : TReach();
        int gaps = 0;
        if (own.Top <= own.Bottom)
            for (int row = own.Top + 1; row < own.Bottom; ++row)
                gaps += !isLine(column, row);
        if (gaps > 0 || drawn.Top < near.Top - 1 || drawn.Bottom > near.Bottom + 1)
            faults << QStringLiteral("column %1: samples %2..%3, drawn %4..%5, %6 rows missing")
                          .arg(column)
                          .arg(own.Top)
                          .arg(own.Bottom)
                          .arg(drawn.Top)
                          .arg(drawn.Bottom)
                          .arg(gaps);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(QString::number(faults.size()) + u' ' +
                                          faults.mid(0, 8).join(QStringLiteral("; "))));
}
