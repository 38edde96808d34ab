#include "tchartreadout.h"

#include "tchart.h"

#include <QEvent>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

// Draws the cursor and the box of lines for the readout.
class TReadoutItem : public QCPLayerable {
public:
    TReadoutItem(TChart& chart, const TChartReadout& readout)
        : QCPLayerable(&chart), FChart(chart), FReadout(readout) {}

protected:
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override {
        painter->setAntialiasing(false);
    }

    void draw(QCPPainter* painter) override {
        const QList<TChartReadout::TLine> lines = FReadout.Lines();
        if (lines.isEmpty())
            return;
        const QRect plot = FChart.axisRect()->rect();
        const double x = FChart.xAxis->coordToPixel(FReadout.Index());
        painter->setPen(QPen(QColor(0, 0, 0, 160), 1, Qt::DashLine));
        painter->drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));

        const QFontMetrics metrics(FChart.font());
        int width = 0;
        for (const TChartReadout::TLine& line : lines)
            width = std::max(width, metrics.horizontalAdvance(line.Text));
        const int pad = 4;
        const QSize size(width + 2 * pad, int(lines.size()) * metrics.height() + 2 * pad);
        // Right of the cursor, or left of it where the plot ends.
        int left = int(x) + 8;
        if (left + size.width() > plot.right())
            left = int(x) - 8 - size.width();
        const QRect box(QPoint(std::max(plot.left(), left), plot.top() + 4), size);
        painter->setPen(QPen(QColor(0, 0, 0, 160)));
        // On the chart's own colour, every series' name reads as well as
        // its line does (the white and yellow lines of the sequence chart
        // stand on grey).
        QColor ground = FChart.BackgroundColour();
        ground.setAlpha(235);
        painter->setBrush(ground);
        painter->drawRect(box);
        painter->setFont(FChart.font());
        int y = box.top() + pad + metrics.ascent();
        for (const TChartReadout::TLine& line : lines) {
            painter->setPen(line.Colour);
            painter->drawText(box.left() + pad, y, line.Text);
            y += metrics.height();
        }
    }

private:
    TChart& FChart;
    const TChartReadout& FReadout;
};

TChartReadout::TChartReadout(TChart& chart) : QObject(&chart), FChart(chart) {
    // A buffered layer of its own, above everything else, redrawn alone.
    const QString name = QStringLiteral("readout");
    if (!chart.layer(name))
        chart.addLayer(name, chart.layer(chart.layerCount() - 1), QCustomPlot::limAbove);
    FLayer = chart.layer(name);
    FLayer->setMode(QCPLayer::lmBuffered);
    FItem = new TReadoutItem(chart, *this);
    FItem->setLayer(FLayer);
    chart.setMouseTracking(true);
    chart.installEventFilter(this);
}

QList<TChartReadout::TLine> TChartReadout::Lines() const {
    QList<TLine> lines;
    if (FIndex < 0)
        return lines;
    const QColor text = FChart.palette().color(QPalette::Text);
    QLocale locale = FChart.locale();
    const auto number = [&locale](double value) {
        // A second without a sample (an archive's gap) has no value.
        if (std::isnan(value))
            return QString(QChar(0x2013));
        return locale.toString(value, 'g', 15).replace(QChar(0x2212), u'-');
    };
    QList<TLine> values;
    int count = 0;
    for (const TChartSeries* series : FChart.Series()) {
        count = std::max(count, series->Count());
        if (FIndex < series->Count())
            values.append({series->Title() + QStringLiteral(": ") + number(series->YValue(FIndex)),
                           series->Colour()});
    }
    if (values.isEmpty()) // the log was erased under the cursor
        return lines;
    if (SampleTime)
        if (const std::optional<QDateTime> when = SampleTime(FIndex)) {
            // Over more than a day (an archive's span) the date tells which.
            const std::optional<QDateTime> first = SampleTime(0);
            const std::optional<QDateTime> last = SampleTime(count - 1);
            const bool days = first && last && first->date() != last->date();
            lines.append({when->toString(days ? QStringLiteral("yyyy-MM-dd HH:mm:ss")
                                              : QStringLiteral("HH:mm:ss")),
                          text});
        }
    lines.append({QStringLiteral("Tid (sek): %1").arg(FIndex), text});
    lines += values;
    if (const TChartMarks* marks = FChart.Marks(); marks && FChart.MarksShown())
        for (const TChartMarks::TLine& line : marks->MarkLines(FIndex))
            lines.append({line.Text, line.Colour});
    return lines;
}

void TChartReadout::SetIndex(int index) {
    if (index == FIndex)
        return;
    FIndex = index;
    ++FLayerRedraws;
    FLayer->replot();
}

void TChartReadout::ShowAt(const QPointF& position) {
    const int count = FChart.PointsHeld();
    if (count == 0 || !FChart.axisRect()->rect().contains(position.toPoint())) {
        Hide();
        return;
    }
    const double key = FChart.xAxis->pixelToCoord(position.x());
    const QCPRange shown = FChart.xAxis->range();
    const int first = std::max(0, int(std::ceil(shown.lower)));
    const int last = std::min(count - 1, int(std::floor(shown.upper)));
    if (first > last) {
        Hide();
        return;
    }
    int index = std::clamp(int(std::lround(key)), first, last);
    if (const TChartMarks* marks = FChart.Marks(); marks && FChart.MarksShown()) {
        const int mark = marks->MarkNear(position.x(), kMarkReach);
        if (mark >= first && mark <= last)
            index = mark;
    }
    SetIndex(index);
}

void TChartReadout::Hide() {
    SetIndex(-1);
}

bool TChartReadout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &FChart) {
        if (event->type() == QEvent::MouseMove)
            ShowAt(static_cast<QMouseEvent*>(event)->position());
        else if (event->type() == QEvent::Leave)
            Hide();
    }
    return QObject::eventFilter(watched, event);
}
