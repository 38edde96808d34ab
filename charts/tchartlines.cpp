/*
 * The plot's plain graph lines are kept in an image the size of the painted device. Each redraw
 * repaints only the pixel columns where a line changed, then copies the inked part onto the
 * painter. draw collects each visible TOutlineGraph's single stroke as whole-pixel lines running
 * left to right. If the painter or any graph goes beyond what the image can reproduce, the image
 * is dropped and every graph draws itself. A change of size, clip, graph list or pen repaints the
 * whole clip, and Covers lets TOutlineGraph::draw skip a graph whose lines the image holds.
 */
#include "tchartlines.h"

#include "tchart.h"

#include <QPainter>

#include <algorithm>

namespace {

// A line's pixels lie within a column of its ends' columns.
constexpr int kLineReach = 2;
// Changed spans at most this many columns apart are merged; e.g. spans 10..20 and 24..30 become
// 10..30, since 24 <= 20 + 4.
constexpr int kSpanGap = 4;

} // namespace

TChartLines::TChartLines(TChart& chart) : QCPLayerable(&chart), FChart(chart) {}

// True only after a successful draw, and only for the graphs that draw collected.
bool TChartLines::Covers(const TOutlineGraph* graph) const {
    return FCovering && FCovered.contains(graph);
}

// Dropping the image and the drawn lines makes the next draw repaint everything.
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
    // Reset first, so that a draw that gives up leaves every graph to draw itself.
    FCovering = false;
    FCovered.clear();
    QList<TGraphLines> graphs;
    if (!FEnabled || !FChart.Redrawing() || !Collect(painter, graphs)) {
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
        // A whole repaint is one span over every column of the clip.
        Redraw(graphs, {{FClip.left(), FClip.right()}});
    } else {
        // Same graphs and pens: only the columns where lines were added, removed or moved are
        // repainted.
        Redraw(graphs, ChangedColumns(graphs));
    }
    // The kept lines are what ChangedColumns compares the next draw against.
    FDrawn = std::move(graphs);
    // Only where lines are: the image is clear elsewhere.
    const QRect ink = Ink();
    if (!ink.isEmpty())
        painter->drawImage(ink.topLeft(), FImage, ink);
    FCovering = true;
    for (const TGraphLines& graph : std::as_const(FDrawn))
        FCovered << graph.Graph;
}

// Fills `graphs` in the layer's child order. It returns false where the image could not match the
// plot's own painting: a vector, uncached or non-cosmetic painter, a transformed or scaled device,
// another composition mode, or slow polylines.
bool TChartLines::Collect(QCPPainter* painter, QList<TGraphLines>& graphs) const {
    if (painter->modes() &
        (QCPPainter::pmVectorized | QCPPainter::pmNoCaching | QCPPainter::pmNonCosmetic))
        return false;
    if (!painter->deviceTransform().isIdentity() || painter->device()->devicePixelRatio() != 1 ||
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
        const QList<TOutlineGraph::TStroke> strokes = graph->Strokes(painter);
        if (strokes.size() > 1)
            return false;
        // A graph with no stroke still takes part with no lines, so its earlier lines get cleared.
        TGraphLines lines{graph, graph->pen(), {}};
        if (!strokes.isEmpty()) {
            const TOutlineGraph::TStroke& stroke = strokes.constFirst();
            lines.Pen = stroke.Pen;
            // QCustomPlot draws lines of width 1 on screen with the cosmetic pen.
            if (qFuzzyCompare(lines.Pen.widthF(), 1.0))
                lines.Pen.setWidth(0);
            // Only one-pixel, opaque, solid, unsmoothed lines without flat caps are kept, for
            // QPainter::drawLines on the image to draw.
            if (stroke.Antialiased || lines.Pen.style() != Qt::SolidLine ||
                lines.Pen.brush().style() != Qt::SolidPattern || lines.Pen.color().alpha() != 255 ||
                lines.Pen.widthF() != 0 || lines.Pen.capStyle() == Qt::FlatCap ||
                !ToLines(stroke, lines))
                return false;
        }
        graphs << lines;
    }
    return true;
}

bool TChartLines::ToLines(const TOutlineGraph::TStroke& stroke, TGraphLines& graph) {
    // As QCPAbstractPlottable1D::drawPolyline draws them: a line from each
    // point to the next, none to or from a point that is not a number, each
    // line's ends rounded to whole pixels (QCPPainter::drawLine).
    const QVector<QPointF>& points = stroke.Points;
    const auto isNan = [](const QPointF& point) { return qIsNaN(point.x()) || qIsNaN(point.y()); };
    qsizetype i = 0;
    // Leading points that are not numbers are skipped; `i` then lies one past the first number,
    // where the first line ends. With no number at all, `i` is past the end and no line is made.
    while (i < points.size() && isNan(points[i]))
        ++i;
    ++i;
    QVector<QLine>& lines = graph.Lines;
    lines.reserve(points.size());
    // Each point rounded once, as the end of one line and the start of the next.
    QPoint from = i <= points.size() ? points[i - 1].toPoint() : QPoint();
    bool lastIsNan = false;
    for (; i < points.size(); ++i) {
        if (isNan(points[i])) {
            lastIsNan = true;
            continue;
        }
        const QPoint to = points[i].toPoint();
        // After a point that is not a number, the line restarts here with nothing drawn to it.
        if (lastIsNan) {
            lastIsNan = false;
            from = to;
            continue;
        }
        // Columns are compared in order: lines must run left to right.
        if (to.x() < from.x() || (!lines.isEmpty() && from.x() < lines.constLast().x2()))
            return false;
        lines.append(QLine(from, to));
        graph.Top = std::min({graph.Top, from.y(), to.y()});
        graph.Bottom = std::max({graph.Bottom, from.y(), to.y()});
        from = to;
    }
    // Lines run left to right, so the first line's start and the last line's end are the graph's
    // outer columns.
    if (!lines.isEmpty()) {
        graph.Left = lines.constFirst().x1();
        graph.Right = lines.constLast().x2();
    }
    return true;
}

// The box of all drawn lines, widened by kLineReach and cut to the clip. E.g. lines over x
// 100..300 inside the clip give columns 98..302.
QRect TChartLines::Ink() const {
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (const TGraphLines& graph : FDrawn) {
        left = std::min(left, graph.Left);
        top = std::min(top, graph.Top);
        right = std::max(right, graph.Right);
        bottom = std::max(bottom, graph.Bottom);
    }
    // With no graph drawn, the bounds stay inverted and nothing is copied.
    if (left > right || top > bottom)
        return QRect();
    // Ends far outside the plot count as just outside it.
    const QRect around = FClip.adjusted(-kLineReach, -kLineReach, kLineReach, kLineReach);
    const QRect ends(QPoint(std::clamp(left, around.left(), around.right()),
                            std::clamp(top, around.top(), around.bottom())),
                     QPoint(std::clamp(right, around.left(), around.right()),
                            std::clamp(bottom, around.top(), around.bottom())));
    return ends.adjusted(-kLineReach, -kLineReach, kLineReach, kLineReach) & FClip;
}

// Graphs must match one to one in order, by graph and pen. Any difference repaints the whole
// image.
bool TChartLines::SameLayout(const QList<TGraphLines>& graphs, const QSize& size) const {
    if (FImage.isNull() || FImage.size() != size ||
        FClip != (clipRect().translated(0, -1) & FImage.rect()) || graphs.size() != FDrawn.size())
        return false;
    for (qsizetype i = 0; i < graphs.size(); ++i)
        if (graphs[i].Graph != FDrawn[i].Graph || graphs[i].Pen != FDrawn[i].Pen)
            return false;
    return true;
}

// Each changed line marks its columns widened by kLineReach on both sides; e.g. a line from x 40
// to 45 marks 38..47.
QList<std::pair<int, int>> TChartLines::ChangedColumns(const QList<TGraphLines>& graphs) const {
    QList<std::pair<int, int>> changed;
    const auto mark = [&changed](const QLine& line) {
        changed.append({std::min(line.x1(), line.x2()) - kLineReach,
                        std::max(line.x1(), line.x2()) + kLineReach});
    };
    // SameLayout has made both lists the same length, graph by graph.
    for (qsizetype g = 0; g < graphs.size(); ++g) {
        // Both lists run left to right: walk them side by side; a line
        // without its equal at the same place marks its columns.
        const QVector<QLine>& before = FDrawn[g].Lines;
        const QVector<QLine>& now = graphs[g].Lines;
        qsizetype i = 0;
        qsizetype j = 0;
        while (i < before.size() || j < now.size()) {
            if (i < before.size() && j < now.size() && before[i] == now[j]) {
                ++i;
                ++j;
            } else if (j == now.size() || (i < before.size() && before[i].x1() < now[j].x1())) {
                mark(before[i++]);
            } else if (i == before.size() || now[j].x1() < before[i].x1()) {
                mark(now[j++]);
            } else {
                mark(before[i++]);
                mark(now[j++]);
            }
        }
    }
    // Sorted by start, so that each span only has to be merged with the last one.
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

// For each span, its columns are cleared with Source composition. Every graph's lines that can
// reach the span are then drawn, clipped to those columns, so the pixels outside are left as they
// were.
void TChartLines::Redraw(const QList<TGraphLines>& graphs,
                         const QList<std::pair<int, int>>& spans) {
    QPainter painter(&FImage);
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
            const QVector<QLine>& lines = graph.Lines;
            // The lines' right ends rise in order, so a binary search finds the first line that
            // may reach the span. The scan then stops at the first line starting past it.
            const auto first =
                std::lower_bound(lines.begin(), lines.end(), columns.left() - kLineReach,
                                 [](const QLine& line, int x) { return line.x2() < x; });
            auto last = first;
            while (last != lines.end() && last->x1() <= columns.right() + kLineReach)
                ++last;
            if (first == last)
                continue;
            painter.setPen(graph.Pen);
            painter.drawLines(&*first, int(last - first));
        }
        // A running total of the columns repainted.
        FColumnsDrawn += quint64(columns.width());
    }
}
