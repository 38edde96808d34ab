#include "tchartlines.h"

#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// How far beyond its ends' columns a line's pixels may lie: a column at
// most (a square cap, a step along a steep line). Lines between whole
// pixels drawn with the cosmetic pen were not seen to leave their columns
// at all; the column is kept as the bound the stroker allows.
constexpr int kLineReach = 1;
constexpr int kSpanGap = 4;
constexpr double kFarPixel = TOutlineGraph::kFarPixel;

} // namespace

TChartLines::TChartLines(QCustomPlot& plot, std::function<bool()> redrawing)
    : QCPLayerable(&plot), FChart(plot), FRedrawing(std::move(redrawing)) {}

bool TChartLines::Covers(const TOutlineGraph* graph) const {
    return FCovering && FCovered.contains(graph);
}

void TChartLines::SetEnabled(bool enabled) {
    FEnabled = enabled;
    FImage = QImage();
    FDrawn.clear();
}

QRect TChartLines::clipRect() const {
    return FChart.axisRect()->rect();
}

void TChartLines::applyDefaultAntialiasingHint(QCPPainter* painter) const {
    painter->setAntialiasing(false);
}

void TChartLines::draw(QCPPainter* painter) {
    FCovering = false;
    FCovered.clear();
    QList<TGraphLines> graphs;
    if (!FEnabled || !FRedrawing() || !Collect(painter, graphs)) {
        FImage = QImage();
        FDrawn.clear();
        return;
    }
    const QSize size(painter->device()->width(), painter->device()->height());
    if (!SameLayout(graphs, size)) {
        FImage = QImage(size, QImage::Format_ARGB32_Premultiplied);
        FImage.fill(Qt::transparent);
        // The clip each graph is drawn with (see QCPLayer::draw).
        FClip = clipRect().translated(0, -1) & FImage.rect();
        Redraw(graphs, {{FClip.left(), FClip.right()}});
    } else {
        Redraw(graphs, ChangedColumns(graphs));
    }
    FDrawn = std::move(graphs);
    // Only where lines are: the image is clear elsewhere. The bands of the
    // sequence chart, and lines that keep to part of the height, leave
    // much of the plot out.
    for (const QRect& ink : Ink())
        painter->drawImage(ink.topLeft(), FImage, ink);
    FCovering = true;
    for (const TGraphLines& graph : std::as_const(FDrawn))
        FCovered << graph.Graph;
}

bool TChartLines::Collect(QCPPainter* painter, QList<TGraphLines>& graphs) const {
    if (painter->modes() &
        (QCPPainter::pmVectorized | QCPPainter::pmNoCaching | QCPPainter::pmNonCosmetic))
        return false;
    if (painter->paintEngine()->type() != QPaintEngine::Raster ||
        !painter->deviceTransform().isIdentity() || painter->device()->devicePixelRatio() != 1 ||
        painter->compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    if (!FChart.plottingHints().testFlag(QCP::phFastPolylines))
        return false;
    const QRect clip = clipRect();
    for (QCPLayerable* child : layer()->children()) {
        auto* graph = dynamic_cast<TOutlineGraph*>(child);
        if (!graph || !graph->realVisibility())
            continue;
        // Only plain lines: no markers, fill, impulses or selection.
        if (graph->clipRect() != clip || !graph->scatterStyle().isNone() ||
            graph->brush().style() != Qt::NoBrush || graph->lineStyle() == QCPGraph::lsImpulse ||
            graph->channelFillGraph() || !graph->selection().isEmpty())
            return false;
        TOutlineGraph::TPixelLine line;
        if (!graph->PixelLine(painter, line)) {
            const QList<TOutlineGraph::TStroke> strokes = graph->Strokes(painter);
            if (strokes.size() > 1)
                return false;
            line = {graph->pen(), false, {}};
            if (!strokes.isEmpty()) {
                line.Pen = strokes.constFirst().Pen;
                line.Antialiased = strokes.constFirst().Antialiased;
                if (!ToPoints(strokes.constFirst(), line.Points))
                    return false;
            }
        }
        TGraphLines lines{graph, line.Pen, std::move(line.Points)};
        if (!lines.Points.isEmpty()) {
            // QCustomPlot draws lines of width 1 on screen with the cosmetic pen.
            if (qFuzzyCompare(lines.Pen.widthF(), 1.0))
                lines.Pen.setWidth(0);
            if (line.Antialiased || lines.Pen.style() != Qt::SolidLine ||
                lines.Pen.brush().style() != Qt::SolidPattern || lines.Pen.color().alpha() != 255 ||
                lines.Pen.widthF() != 0 || lines.Pen.capStyle() == Qt::FlatCap)
                return false;
        }
        Bound(lines);
        graphs << lines;
    }
    return true;
}

bool TChartLines::ToPoints(const TOutlineGraph::TStroke& stroke, QVector<QPoint>& points) {
    // As QCPAbstractPlottable1D::drawPolyline draws them: a line from each
    // point to the next, each line's ends rounded to whole pixels
    // (QCPPainter::drawLine). A point that is not a number breaks the line,
    // and one far off the pixels could not be rounded: left to the graph.
    points.reserve(stroke.Points.size());
    for (const QPointF& point : stroke.Points) {
        if (!(std::fabs(point.x()) < kFarPixel && std::fabs(point.y()) < kFarPixel))
            return false;
        const QPoint pixel = point.toPoint();
        // Columns are compared in order: lines must run left to right.
        if (!points.isEmpty() && pixel.x() < points.constLast().x())
            return false;
        points.append(pixel);
    }
    return true;
}

void TChartLines::Bound(TGraphLines& graph) {
    const QVector<QPoint>& points = graph.Points;
    if (points.size() < 2) { // no line
        graph.Points.clear();
        return;
    }
    for (const QPoint& point : points) {
        graph.Top = std::min(graph.Top, point.y());
        graph.Bottom = std::max(graph.Bottom, point.y());
    }
    graph.Left = points.constFirst().x();
    graph.Right = points.constLast().x();
}

QRegion TChartLines::Ink() const {
    // Ends far outside the plot count as just outside it.
    const QRect around = FClip.adjusted(-kLineReach, -kLineReach, kLineReach, kLineReach);
    QRegion ink;
    for (const TGraphLines& graph : FDrawn) {
        if (graph.Left > graph.Right || graph.Top > graph.Bottom)
            continue;
        const QRect ends(QPoint(std::clamp(graph.Left, around.left(), around.right()),
                                std::clamp(graph.Top, around.top(), around.bottom())),
                         QPoint(std::clamp(graph.Right, around.left(), around.right()),
                                std::clamp(graph.Bottom, around.top(), around.bottom())));
        ink += ends.adjusted(-kLineReach, -kLineReach, kLineReach, kLineReach) & FClip;
    }
    return ink;
}

bool TChartLines::SameLayout(const QList<TGraphLines>& graphs, const QSize& size) const {
    if (FImage.isNull() || FImage.size() != size ||
        FClip != (clipRect().translated(0, -1) & FImage.rect()) || graphs.size() != FDrawn.size())
        return false;
    for (qsizetype i = 0; i < graphs.size(); ++i)
        if (graphs[i].Graph != FDrawn[i].Graph || graphs[i].Pen != FDrawn[i].Pen)
            return false;
    return true;
}

QList<std::pair<int, int>> TChartLines::ChangedColumns(const QList<TGraphLines>& graphs) const {
    QList<std::pair<int, int>> changed;
    // A point without its equal at the same place marks the columns of the
    // lines to and from it; a line whose two ends both have their equals,
    // one after the other, is drawn as before.
    const auto mark = [&changed](const QVector<QPoint>& points, qsizetype at) {
        changed.append({points[std::max<qsizetype>(at - 1, 0)].x() - kLineReach,
                        points[std::min(at + 1, points.size() - 1)].x() + kLineReach});
    };
    for (qsizetype g = 0; g < graphs.size(); ++g) {
        // Both run left to right: walk them side by side.
        const QVector<QPoint>& before = FDrawn[g].Points;
        const QVector<QPoint>& now = graphs[g].Points;
        qsizetype i = 0;
        qsizetype j = 0;
        while (i < before.size() || j < now.size()) {
            if (i < before.size() && j < now.size() && before[i] == now[j]) {
                ++i;
                ++j;
            } else if (j == now.size() || (i < before.size() && before[i].x() < now[j].x())) {
                mark(before, i++);
            } else if (i == before.size() || now[j].x() < before[i].x()) {
                mark(now, j++);
            } else {
                mark(before, i++);
                mark(now, j++);
            }
        }
    }
    std::sort(changed.begin(), changed.end());
    QList<std::pair<int, int>> merged;
    for (const auto& [from, to] : std::as_const(changed)) {
        // Spans a few columns apart are drawn as one: a column costs less
        // than setting up another span.
        if (!merged.isEmpty() && from <= merged.last().second + kSpanGap)
            merged.last().second = std::max(merged.last().second, to);
        else
            merged.append({from, to});
    }
    return merged;
}

void TChartLines::Redraw(const QList<TGraphLines>& graphs,
                         const QList<std::pair<int, int>>& spans) {
    QPainter painter(&FImage);
    QVector<QLine> lines;
    for (const auto& [from, to] : spans) {
        const QRect columns = QRect(QPoint(from, FClip.top()), QPoint(to, FClip.bottom())) & FClip;
        if (columns.isEmpty())
            continue;
        painter.setClipping(false);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(columns, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setClipRect(columns);
        for (const TGraphLines& graph : graphs) {
            // The lines from the last point left of the span to the first
            // right of it.
            const QVector<QPoint>& points = graph.Points;
            if (points.size() < 2)
                continue; // no line
            auto first = std::lower_bound(points.begin(), points.end(), columns.left() - kLineReach,
                                          [](const QPoint& point, int x) { return point.x() < x; });
            if (first != points.begin())
                --first;
            lines.clear();
            for (auto at = first; at + 1 < points.end() && at->x() <= columns.right() + kLineReach;
                 ++at)
                lines.append(QLine(*at, *(at + 1)));
            if (lines.isEmpty())
                continue;
            painter.setPen(graph.Pen);
            painter.drawLines(lines);
        }
        FColumnsDrawn += quint64(columns.width());
    }
}
