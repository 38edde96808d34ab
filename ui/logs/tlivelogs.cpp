/*
 * Lays out the two charts of the live logs once, at construction, and binds the series sampled by
 * TLiveSeries to their axes. The temperature chart puts temperature on the left axis, feed and
 * photo-cell intensity on the 0–100 right axis, and the integrator on an axis of its own outside
 * that. The sequence chart stacks one 0/1 band per sequence series. Erasing a log clears its
 * series through TLiveSeries and then undoes that chart's zoom.
 */
#include "tlivelogs.h"

#include "tchart.h"
#include "tprocessimage.h"

// The base is built first, so TemperatureSeries and SequenceSeries already exist when the two
// set-up methods index them.
TLiveLogs::TLiveLogs(TChart& chart1, TChart& chart2, const TProcessImage& image,
                     std::function<int()> fotoProcent)
    : TLiveSeries(image, std::move(fotoProcent)), Chart1(chart1), Chart2(chart2) {
    SetUpTemperatureChart();
    SetUpSequenceChart();
}

void TLiveLogs::SetUpTemperatureChart() {
    TChart& chart = Chart1;
    chart.SetTitle(QStringLiteral("Temperatur vs skruvmatning"));
    // The integrator gets an axis of its own beyond yAxis2, since its range of -1200 to 1200
    // cannot share the 0–100 scale of feed.
    QCPAxis* integrator = chart.AddOuterRightAxis(7);
    chart.xAxis->setLabel(QStringLiteral("Tid (sek)"));
    chart.yAxis->setLabel(QString::fromUtf8("Temperatur °C"));
    chart.SetFixedRange(chart.yAxis, 500, 800);
    chart.yAxis2->setLabel(QStringLiteral("Matning %"));
    chart.yAxis2->grid()->setVisible(false);
    chart.SetFixedRange(chart.yAxis2, 0, 100);
    // A right-hand axis title reads from top to bottom: turned 270 degrees.
    integrator->setLabel(QStringLiteral("Integrator"));
    integrator->grid()->setVisible(false);
    chart.SetFixedRange(integrator, -1200, 1200);

    // "Temp", "Matning", "Integrator", "FotoCell.Intens".
    const QList<TLogSeries*>& series = TemperatureSeries();
    // The series are taken by position, so the order TemperatureSeries returns must match the
    // names above; feed and photo-cell intensity share the 0–100 yAxis2.
    chart.AddSeries(*series[0], chart.yAxis, clRed);
    chart.AddSeries(*series[1], chart.yAxis2, clGreen);
    chart.AddSeries(*series[2], integrator, TColor(0x40FF00u));
    chart.AddSeries(*series[3], chart.yAxis2, clBlue);

    // The legend goes under the plot: its entries in one row, centred.
    chart.legend->setVisible(true);
    chart.legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    // Filling columns first with no wrap keeps every entry in a single row, however many series
    // there are.
    chart.legend->setWrap(0);
    // The legend is moved out of the axis rect into a new bottom row of the plot layout; empty
    // elements in columns 0 and 2 take the spare width on both sides, which centres it.
    auto* legendRow = new QCPLayoutGrid;
    QCPLayoutGrid* layout = chart.plotLayout();
    layout->addElement(layout->rowCount(), 0, legendRow);
    // A near-zero stretch factor gives the new row only the height it needs and leaves the rest to
    // the plot.
    layout->setRowStretchFactor(layout->rowCount() - 1, 0.001);
    legendRow->setMargins(QMargins(0, 0, 0, 6));
    legendRow->addElement(0, 0, new QCPLayoutElement(&chart));
    legendRow->addElement(0, 1, chart.legend);
    legendRow->addElement(0, 2, new QCPLayoutElement(&chart));
    // Capping the legend at its minimum size stops the row from stretching it, which would undo
    // the centring.
    chart.legend->setMaximumSize(chart.legend->minimumOuterSizeHint());
}

void TLiveLogs::SetUpSequenceChart() {
    TChart& chart = Chart2;
    chart.SetTitle(QStringLiteral("Sekvensdiagram"));
    chart.setBackground(ColorToQColor(clSilver, chart.palette()));
    // With no brush of its own, the axis rect shows the chart's silver background behind the
    // bands.
    chart.axisRect()->setBackground(Qt::NoBrush);
    chart.yAxis->setVisible(false);
    chart.yAxis->grid()->setVisible(false);
    chart.xAxis->grid()->setPen(QPen(Qt::black, 0, Qt::SolidLine));
    chart.xAxis->grid()->setSubGridVisible(false);
    chart.xAxis->setLabel(QStringLiteral("Tid (sek)"));
    // Only time can be zoomed; the bands' 0/1 ranges stay put.
    chart.SetUserZoom(Qt::Horizontal);
    // Room at the left for the band titles and their 0/1 labels.
    chart.axisRect()->setAutoMargins(QCP::msTop | QCP::msRight | QCP::msBottom);
    // The left margin is fixed rather than automatic, so every band's labels start at the same
    // place.
    chart.axisRect()->setMargins(QMargins(90, 0, 0, 0));

    // One band per series, in series order: "Termostat", "Skruv",
    // "FotoCell", "Rotor", "Spjäll", "Fläkt".
    struct TTrace {
        const char* AxisTitle;
        double Top;
        double Bottom;
        TColor Colour;
    };
    const TTrace traces[] = {
        {"Termostat", 2, 10, clRed}, {"Skruv", 17, 25, clGreen},  {"Fotocell", 32, 40, clYellow},
        {"Rotor", 47, 55, clBlue},   {"Spjäll", 62, 70, clWhite}, {"Fläkt", 77, 85, clGray},
    };
    const QList<TLogSeries*>& series = SequenceSeries();
    for (qsizetype i = 0; i < series.size(); ++i) {
        // A band's title and colour belong to the series at the same position.
        const TTrace& trace = traces[i];
        QCPAxis* axis = chart.AddBand(trace.Top, trace.Bottom);
        axis->setLabel(QString::fromUtf8(trace.AxisTitle));
        chart.SetFixedRange(axis, 0, 1);
        // A fixed step of 1 with no scale strategy puts ticks at exactly 0 and 1 on each band, and
        // no sub-ticks between them.
        auto ticker = QSharedPointer<QCPAxisTickerFixed>::create();
        ticker->setTickStep(1);
        ticker->setScaleStrategy(QCPAxisTickerFixed::ssNone);
        axis->setTicker(ticker);
        axis->setSubTicks(false);
        chart.AddSeries(*series[i], axis, trace.Colour, true);
    }
}

void TLiveLogs::EraseTemperature() {
    ClearTemperature();
    Chart1.UndoZoom();
}

void TLiveLogs::EraseSequence() {
    ClearSequence();
    Chart2.UndoZoom();
}
