#include "tlivelogs.h"

#include "tchart.h"
#include "tprocessimage.h"

namespace {

void Erase(const QList<TLogSeries*>& series, TChart& chart) {
    for (TLogSeries* one : series)
        one->Clear();
    chart.UndoZoom();
}

} // namespace

TLiveLogs::TLiveLogs(TChart& chart1, TChart& chart2, const TProcessImage& image,
                     std::function<int()> fotoProcent)
    : Chart1(chart1), Chart2(chart2), FSampler(image), FFotoProcent(std::move(fotoProcent)) {
    SetUpTemperatureChart();
    SetUpSequenceChart();
}

void TLiveLogs::SetUpTemperatureChart() {
    TChart& chart = Chart1;
    chart.SetTitle(QStringLiteral("Temperatur vs skruvmatning"));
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

    FTemperature << &Series(chart, QStringLiteral("Temp"), chart.yAxis, clRed)
                 << &Series(chart, QStringLiteral("Matning"), chart.yAxis2, clGreen)
                 << &Series(chart, QStringLiteral("Integrator"), integrator, TColor(0x40FF00u))
                 << &Series(chart, QStringLiteral("FotoCell.Intens"), chart.yAxis2, clBlue);

    // The legend goes under the plot: its entries in one row, centred.
    chart.legend->setVisible(true);
    chart.legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    chart.legend->setWrap(0);
    auto* legendRow = new QCPLayoutGrid;
    QCPLayoutGrid* layout = chart.plotLayout();
    layout->addElement(layout->rowCount(), 0, legendRow);
    layout->setRowStretchFactor(layout->rowCount() - 1, 0.001);
    legendRow->setMargins(QMargins(0, 0, 0, 6));
    legendRow->addElement(0, 0, new QCPLayoutElement(&chart));
    legendRow->addElement(0, 1, chart.legend);
    legendRow->addElement(0, 2, new QCPLayoutElement(&chart));
    chart.legend->setMaximumSize(chart.legend->minimumOuterSizeHint());
}

void TLiveLogs::SetUpSequenceChart() {
    TChart& chart = Chart2;
    chart.SetTitle(QStringLiteral("Sekvensdiagram"));
    chart.setBackground(ColorToQColor(clSilver, chart.palette()));
    chart.axisRect()->setBackground(Qt::NoBrush);
    chart.yAxis->setVisible(false);
    chart.yAxis->grid()->setVisible(false);
    chart.xAxis->grid()->setPen(QPen(Qt::black, 0, Qt::SolidLine));
    chart.xAxis->grid()->setSubGridVisible(false);
    chart.xAxis->setLabel(QStringLiteral("Tid (sek)"));
    chart.SetUserZoom(Qt::Horizontal);
    // Room at the left for the band titles and their 0/1 labels.
    chart.axisRect()->setAutoMargins(QCP::msTop | QCP::msRight | QCP::msBottom);
    chart.axisRect()->setMargins(QMargins(90, 0, 0, 0));

    struct TTrace {
        const char* Title;
        const char* AxisTitle;
        double Top;
        double Bottom;
        TColor Colour;
    };
    const TTrace traces[] = {
        {"Termostat", "Termostat", 2, 10, clRed},   {"Skruv", "Skruv", 17, 25, clGreen},
        {"FotoCell", "Fotocell", 32, 40, clYellow}, {"Rotor", "Rotor", 47, 55, clBlue},
        {"Spjäll", "Spjäll", 62, 70, clWhite},      {"Fläkt", "Fläkt", 77, 85, clGray},
    };
    for (const TTrace& trace : traces) {
        QCPAxis* axis = chart.AddBand(trace.Top, trace.Bottom);
        axis->setLabel(QString::fromUtf8(trace.AxisTitle));
        chart.SetFixedRange(axis, 0, 1);
        auto ticker = QSharedPointer<QCPAxisTickerFixed>::create();
        ticker->setTickStep(1);
        ticker->setScaleStrategy(QCPAxisTickerFixed::ssNone);
        axis->setTicker(ticker);
        axis->setSubTicks(false);
        FSequence << &Series(chart, QString::fromUtf8(trace.Title), axis, trace.Colour, true);
    }
}

TLogSeries& TLiveLogs::Series(TChart& chart, const QString& title, QCPAxis* axis, TColor colour,
                              bool stairs) {
    TLogSeries& series = FSeries.Add(title);
    chart.AddSeries(series, axis, colour, stairs);
    return series;
}

void TLiveLogs::SampleTemperature() {
    FTemperatureTimes.Set(FTemperature[0]->Count(), Now());
    const auto values = FSampler.Temperature(FFotoProcent ? FFotoProcent() : 0);
    for (qsizetype i = 0; i < FTemperature.size(); ++i)
        FTemperature[i]->AddY(values[size_t(i)]);
}

void TLiveLogs::SampleSequence() {
    FSequenceTimes.Set(FSequence[0]->Count(), Now());
    const auto values = FSampler.Sequence();
    for (qsizetype i = 0; i < FSequence.size(); ++i)
        FSequence[i]->AddY(values[size_t(i)]);
}

void TLiveLogs::EraseTemperature() {
    Erase(FTemperature, Chart1);
    FTemperatureTimes.Clear();
}

void TLiveLogs::EraseSequence() {
    Erase(FSequence, Chart2);
    FSequenceTimes.Clear();
}
