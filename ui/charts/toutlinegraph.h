#pragma once

#include <QList>
#include <QPen>
#include <QPoint>
#include <QPointF>
#include <QVector>

#include <qcustomplot.h>

#include <functional>

// The graph of a series. A band's graph is drawn within the whole plot
// rather than its band, so a line on a band's edge shows in full and a
// value beyond the band's range is drawn outside it, where it can be seen.
// During a chart's redraw its lines may come from the chart's kept image
// (TChartLines) instead of being drawn again.
class TOutlineGraph : public QCPGraph {
public:
    // Whether the graph's lines came from the kept image in the current redraw.
    using TCovered = std::function<bool(const TOutlineGraph* graph)>;

    // `plot`: the plot area the graph is drawn within, or none for its own.
    TOutlineGraph(QCPAxis* key, QCPAxis* value, QCPAxisRect* plot, TCovered covered);

    // One polyline the graph draws: its pen, whether it is smoothed, and
    // its points in the painter's pixels.
    struct TStroke {
        QPen Pen;
        bool Antialiased;
        QVector<QPointF> Points;
    };
    // The polylines a draw with this painter would make, drawing nothing.
    QList<TStroke> Strokes(QCPPainter* painter);

    // The one polyline of a graph of plain lines or steps, its points
    // rounded to whole pixels as the painter draws them. It is worked out
    // from the points with the axes' own arithmetic, without the copies
    // and passes of a draw; what a draw would give, pixel for pixel.
    struct TPixelLine {
        QPen Pen;
        bool Antialiased = false;
        QVector<QPoint> Points; // none: no line is drawn
    };
    // False when the graph draws in a way this does not follow (another
    // line style, axes not linear or turned, QCustomPlot's own sampling,
    // a value that is not a number or lies far off the pixels): then
    // Strokes tells.
    bool PixelLine(QCPPainter* painter, TPixelLine& line) const;
    // Pixels beyond this lie far outside any screen; rounding them to int
    // could overflow.
    static constexpr double kFarPixel = 1e7;

    QRect clipRect() const override;

protected:
    void draw(QCPPainter* painter) override;
    void drawLinePlot(QCPPainter* painter, const QVector<QPointF>& lines) const override;

private:
    QCPAxisRect* FPlot;
    TCovered FCovered;
    mutable QList<TStroke>* FRecording = nullptr;
};
