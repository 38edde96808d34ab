#pragma once

#include <QList>
#include <QPen>
#include <QPointF>
#include <QVector>

#include <qcustomplot.h>

class TChartLines;

// The graph of a series. A band's graph is drawn within the whole plot
// rather than its band, so a line on a band's edge shows in full and a
// value beyond the band's range is drawn outside it, where it can be seen.
// During a chart's redraw its lines may come from the chart's kept image
// (TChartLines) instead of being drawn again.
class TOutlineGraph : public QCPGraph {
public:
    // `plot`: the plot area the graph is drawn within, or none for its own.
    TOutlineGraph(QCPAxis* key, QCPAxis* value, QCPAxisRect* plot, const TChartLines& lines);

    // One polyline the graph draws: its pen, whether it is smoothed, and
    // its points in the painter's pixels.
    struct TStroke {
        QPen Pen;
        bool Antialiased;
        QVector<QPointF> Points;
    };
    // The polylines a draw with this painter would make, drawing nothing.
    QList<TStroke> Strokes(QCPPainter* painter);

    QRect clipRect() const override;

protected:
    void draw(QCPPainter* painter) override;
    void drawLinePlot(QCPPainter* painter, const QVector<QPointF>& lines) const override;

private:
    QCPAxisRect* FPlot;
    const TChartLines& FLines;
    mutable QList<TStroke>* FRecording = nullptr;
};
