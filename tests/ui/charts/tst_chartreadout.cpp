#include "tst_chartreadout.h"

#include "chartfixture.h"
#include "tchartmenu.h"
#include "tchartreadout.h"
#include "testsupport.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <memory>

namespace {

// A temperature log of 100 samples: a cold start from 20 °C, on the fixed
// 500..800 axis; a feed of 60 samples on the right axis. Samples 0 to 49 were
// read from a file, the rest taken live from 08:00:50 on.
struct LogChart : ChartFixture {
    LogChart() {
        chart.SetFixedRange(chart.yAxis2, 0, 100);
        chart.yAxis2->setVisible(true);
        feed = chart.AddSeries(QStringLiteral("Matning"), chart.yAxis2, clGreen);
        for (int i = 0; i < 100; ++i) {
            series->AddY(20 + 4.5 * i);
            if (i < 60)
                feed->AddY(30 + i % 11);
        }
        readout = std::make_unique<TChartReadout>(chart);
        readout->SampleTime = [](int index) -> std::optional<QDateTime> {
            if (index < 50)
                return std::nullopt;
            return QDateTime(QDate(2026, 12, 12), QTime(8, 0, 0)).addSecs(index);
        };
        chart.replot();
        Settle();
    }
    QPoint At(double key) const {
        return QPoint(int(chart.xAxis->coordToPixel(key)), chart.axisRect()->center().y());
    }
    // The most dark pixels inside the plot, as on screen, in one of the
    // columns next to x (where a line at a fractional x lands).
    int DarkInColumn(int x) {
        const QImage image = chart.grab().toImage();
        const double scale = chart.devicePixelRatioF();
        const QRect plot = chart.axisRect()->rect();
        int most = 0;
        for (int column = x - 1; column <= x + 1; ++column) {
            int dark = 0;
            for (int y = plot.top() + 1; y < plot.bottom(); ++y)
                dark += qGray(image.pixel(int(column * scale), int(y * scale))) < 150;
            most = std::max(most, dark);
        }
        return most;
    }
    TChartSeries* feed = nullptr;
    std::unique_ptr<TChartReadout> readout;
};

} // namespace

void TestChartReadout::readoutAtTheNearestSample_data() {
    QTest::addColumn<double>("key");
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("live sample") << 70.4 << 70
                                 << QStringList{"08:01:10", "Tid (sek): 70", "Temp: 335"};
    QTest::newRow("read from a file")
        << 20.8 << 21 << QStringList{"Tid (sek): 21", "Temp: 114,5", "Matning: 40"};
    QTest::newRow("last sample") << 98.7 << 99
                                 << QStringList{"08:01:39", "Tid (sek): 99", "Temp: 465,5"};
    QTest::newRow("outside the plot") << -8.0 << -1 << QStringList();
}

void TestChartReadout::readoutAtTheNearestSample() {
    QFETCH(double, key);
    QFETCH(int, index);
    QFETCH(QStringList, lines);
    LocaleScope swedish(SwedishLocale());
    LogChart f;
    const quint64 redraws = f.chart.Redraws();
    const int before = f.DarkInColumn(f.At(index).x());

    MouseMove(f.chart, f.At(key));

    QCOMPARE(f.readout->Index(), index);
    QCOMPARE(Texts(f.readout->Lines()), lines);
    // Each value in its series' colour.
    for (const TChartReadout::TLine& line : f.readout->Lines())
        if (line.Text.startsWith(QStringLiteral("Temp")))
            QCOMPARE(line.Colour, f.series->Colour());
        else if (line.Text.startsWith(QStringLiteral("Matning")))
            QCOMPARE(line.Colour, f.feed->Colour());
    // Only the readout's layer was drawn again, never the whole plot.
    QCOMPARE(f.chart.Redraws(), redraws);
    if (index >= 0)
        QCOMPARE(f.readout->LayerRedraws(), quint64(1));
    if (index >= 0 && index < 99) { // (the last sample's column is the plot's edge)
        // The cursor stands at the sample on screen.
        QVERIFY2(f.DarkInColumn(f.At(index).x()) > before + f.chart.axisRect()->height() / 4,
                 qPrintable(QString::number(f.DarkInColumn(f.At(index).x()))));
    }
    // The mouse moving within the same sample draws nothing again.
    MouseMove(f.chart, f.At(key) + QPoint(0, 20));
    QCOMPARE(f.readout->LayerRedraws(), quint64(index >= 0 ? 1 : 0));
}

// The box stands on the chart's own colour: a white line on a grey chart
// keeps a readable name in the readout.
void TestChartReadout::readoutBoxStandsOnTheChartsColour() {
    LogChart f;
    const QColor grey(192, 192, 192);
    f.chart.setBackground(grey);
    f.chart.replot();
    MouseMove(f.chart, f.At(30));
    QCOMPARE(f.readout->Index(), 30);
    const QImage image = f.chart.grab().toImage();
    const double scale = f.chart.devicePixelRatioF();
    // Just inside the box's top left corner, right of the cursor.
    const QPoint inside(f.At(30).x() + 8 + 2, f.chart.axisRect()->rect().top() + 4 + 2);
    const QColor shown = image.pixelColor(int(inside.x() * scale), int(inside.y() * scale));
    QVERIFY2(std::abs(shown.red() - grey.red()) <= 8 && std::abs(shown.blue() - grey.blue()) <= 8,
             qPrintable(shown.name()));
}

void TestChartReadout::readoutHidesWhenTheMouseLeaves() {
    LogChart f;
    MouseMove(f.chart, f.At(55));
    QCOMPARE(f.readout->Index(), 55);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&f.chart, &leave);
    QCOMPARE(f.readout->Index(), -1);
    QVERIFY(f.readout->Lines().isEmpty());
    // Erased under the cursor: nothing is read out.
    MouseMove(f.chart, f.At(55));
    f.series->Clear();
    f.feed->Clear();
    QVERIFY(f.readout->Lines().isEmpty());
}

void TestChartReadout::menuOffersItsCommands() {
    LogChart f;
    TChartMenu menu(f.chart);
    QStringList texts;
    for (const QAction* action : menu.Menu().actions())
        if (!action->isSeparator())
            texts << action->text();
    QCOMPARE(texts,
             (QStringList{QString::fromUtf8("Anpassa skalan efter data"),
                          QString::fromUtf8("Återställ vy"), QString::fromUtf8("Spara som bild…"),
                          QString::fromUtf8("Visa händelser")}));
    // The right mouse button opens it.
    QContextMenuEvent click(QContextMenuEvent::Mouse, f.At(40), f.chart.mapToGlobal(f.At(40)));
    QCoreApplication::sendEvent(&f.chart, &click);
    QTRY_VERIFY(menu.Menu().isVisible());
    menu.Menu().close();
    // "Spara som bild…" hands the chart to whoever saves it.
    TChart* saved = nullptr;
    menu.SaveImage = [&saved](TChart& chart) { saved = &chart; };
    menu.SaveImageAction()->trigger();
    QCOMPARE(saved, &f.chart);
}

void TestChartReadout::fitScalesToTheDataInView_data() {
    QTest::addColumn<bool>("zoomed");
    QTest::addColumn<double>("lowest"); // of the temperature in view
    QTest::addColumn<double>("highest");
    QTest::newRow("whole log") << false << 20.0 << 465.5;
    QTest::newRow("first ten seconds") << true << 20.0 << 65.0;
}

void TestChartReadout::fitScalesToTheDataInView() {
    QFETCH(bool, zoomed);
    QFETCH(double, lowest);
    QFETCH(double, highest);
    LogChart f;
    TChartMenu menu(f.chart);
    if (zoomed)
        f.chart.xAxis->setRange(0, 10);
    const QCPRange keys = f.chart.xAxis->range();

    menu.FitAction()->trigger();

    // The cold start is in view, with a little room, and nothing of the
    // fixed range beyond it.
    const QCPRange temp = f.chart.yAxis->range();
    QVERIFY2(temp.lower < lowest && temp.lower > lowest - (highest - lowest) * 0.2 &&
                 temp.upper > highest && temp.upper < highest + (highest - lowest) * 0.2,
             qPrintable(QStringLiteral("%1..%2").arg(temp.lower).arg(temp.upper)));
    const QCPRange feed = f.chart.yAxis2->range();
    QVERIFY(feed.lower < 30 && feed.lower > 25 && feed.upper > 40 && feed.upper < 45);
    QCOMPARE(f.chart.xAxis->range(), keys); // the time axis as it was
    QCOMPARE(f.chart.Zoomed(), zoomed);

    menu.ResetAction()->trigger();
    QCOMPARE(f.chart.yAxis->range(), QCPRange(500, 800));
    QCOMPARE(f.chart.yAxis2->range(), QCPRange(0, 100));
    QVERIFY(!f.chart.Zoomed());
}

void TestChartReadout::savesPngOrPdf_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("PNG") << "bild.png" << QByteArray("\x89PNG");
    QTest::newRow("PDF") << "bild.PDF" << QByteArray("%PDF");
    QTest::newRow("no folder") << "saknas/bild.png" << QByteArray();
}

void TestChartReadout::savesPngOrPdf() {
    QFETCH(QString, name);
    QFETCH(QByteArray, start);
    LogChart f;
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    if (start.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, f.chart.SaveImage(path));
        return;
    }
    f.chart.SaveImage(path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(8).startsWith(start));
    if (start.startsWith("\x89")) {
        QImage image(path);
        QCOMPARE(image.size(), f.chart.size());
    }
}
