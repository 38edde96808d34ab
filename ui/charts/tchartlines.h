#pragma once

#include "toutlinegraph.h"

#include <QImage>
#include <QList>
#include <QPen>
#include <QPoint>
#include <QRegion>
#include <QVector>

#include <qcustomplot.h>

#include <climits>
#include <functional>
#include <utility>

// The lines of a chart's series, kept in an image between redraws. A
// redraw works out, series by series, the lines each graph would draw; only
// the pixel columns where a line came or went are cleared and drawn again,
// with every line that reaches them, and the image is laid over the plot.
// With a week of samples held a tick changes about a hundred of the two
// charts' 1 500 columns, so a redraw no longer pays for painting every
// column of every series.
//
// The pixels are those the graphs draw themselves: without smoothing,
// QCustomPlot rounds each line's ends to whole pixels and Qt's raster
// engine draws each line on its own, clipping to the device before it
// steps along the line, so a line's pixels do not depend on the lines
// drawn before it or on a clip rectangle. When a graph would smooth its
// lines, or draws in any other way, or the redraw is not onto the chart's
// own buffer at one pixel per pixel (printing, saving, HiDPI), the graphs
// draw themselves as before.
class TChartLines : public QCPLayerable {
public:
    // The lines of `plot`'s series; `redrawing` tells whether the plot is
    // painting its own buffers now (a redraw, not printing or saving).
    TChartLines(QCustomPlot& plot, std::function<bool()> redrawing);

    // Whether the lines of the graph came from the image in the current redraw.
    bool Covers(const TOutlineGraph* graph) const;

    // Off: every redraw leaves the graphs to draw themselves.
    void SetEnabled(bool enabled);

    // Pixel columns drawn again in the image, over all redraws (for tests
    // and the benchmark).
    quint64 ColumnsDrawn() const { return FColumnsDrawn; }

    QRect clipRect() const override;

protected:
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override;
    void draw(QCPPainter* painter) override;

private:
    // The lines of one graph as its pixels are drawn, a line from each
    // point to the next, and a rectangle around the points.
    struct TGraphLines {
        const TOutlineGraph* Graph;
        QPen Pen;
        QVector<QPoint> Points;
        int Left = INT_MAX;
        int Top = INT_MAX;
        int Right = INT_MIN;
        int Bottom = INT_MIN;
    };
    bool Collect(QCPPainter* painter, QList<TGraphLines>& graphs) const;
    static bool ToPoints(const TOutlineGraph::TStroke& stroke, QVector<QPoint>& points);
    // Sets the rectangle around the points; fewer than two points draw no line.
    static void Bound(TGraphLines& graph);
    // Where the lines lie: the rectangles around each graph's lines.
    QRegion Ink() const;
    bool SameLayout(const QList<TGraphLines>& graphs, const QSize& size) const;
    QList<std::pair<int, int>> ChangedColumns(const QList<TGraphLines>& graphs) const;
    // Clears the spans of columns (first and last column of each) and draws
    // in them every line that reaches them.
    void Redraw(const QList<TGraphLines>& graphs, const QList<std::pair<int, int>>& spans);

    QCustomPlot& FChart;
    std::function<bool()> FRedrawing;
    bool FEnabled = true;
    bool FCovering = false;
    QList<const TOutlineGraph*> FCovered;
    QImage FImage; // empty while it does not hold the last redraw's lines
    QRect FClip;
    QList<TGraphLines> FDrawn;
    quint64 FColumnsDrawn = 0;
};
