#include "tchartlines.h"

#include "tchart.h"

#include <QPainter>

#include <algorithm>

namespace {

// A line's pixels lie within a column of its ends' columns.
constexpr int kLineReach = 2;

} // namespace

TChartLines::TChartLines(TChart& chart) : QCPLayerable(&chart), FChart(chart) {}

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
        Redraw(graphs, FClip.left(), FClip.right());
    } else {
        for (const auto& [from, to] : ChangedColumns(graphs))
            Redraw(graphs, from, to);
    }
    FDrawn = std::move(graphs);
    painter->drawImage(QPoint(0, 0), FImage);
    FCovering = true;
    for (const TGraphLines& graph : std::as_const(FDrawn))
        FCovered << graph.Graph;
}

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
        TGraphLines lines{graph, graph->pen(), {}};
        if (!strokes.isEmpty()) {
            const TOutlineGraph::TStroke& stroke = strokes.constFirst();
            lines.Pen = stroke.Pen;
            // QCustomPlot draws lines of width 1 on screen with the cosmetic pen.
            if (qFuzzyCompare(lines.Pen.widthF(), 1.0))
                lines.Pen.setWidth(0);
            if (stroke.Antialiased || lines.Pen.style() != Qt::SolidLine ||
                lines.Pen.brush().style() != Qt::SolidPattern || lines.Pen.color().alpha() != 255 ||
                lines.Pen.widthF() != 0 || lines.Pen.capStyle() == Qt::FlatCap ||
                !ToLines(stroke, lines.Lines))
                return false;
        }
        graphs << lines;
    }
    return true;
}

bool TChartLines::ToLines(const TOutlineGraph::TStroke& stroke, QVector<QLine>& lines) {
    // As QCPAbstractPlottable1D::drawPolyline draws them: a line from each
    // point to the next, none to or from a point that is not a number, each
    // line's ends rounded to whole pixels (QCPPainter::drawLine).
    const QVector<QPointF>& points = stroke.Points;
    const auto isNan = [](const QPointF& point) { return qIsNaN(point.x()) || qIsNaN(point.y()); };
    qsizetype i = 0;
    while (i < points.size() && isNan(points[i]))
        ++i;
    ++i;
    lines.reserve(points.size());
    bool lastIsNan = false;
    for (; i < points.size(); ++i) {
        if (isNan(points[i])) {
            lastIsNan = true;
            continue;
        }
        if (lastIsNan) {
            lastIsNan = false;
            continue;
        }
        const QLine line = QLineF(points[i - 1], points[i]).toLine();
        // Columns are compared in order: lines must run left to right.
        if (line.x2() < line.x1() || (!lines.isEmpty() && line.x1() < lines.constLast().x2()))
            return false;
        lines.append(line);
    }
    return true;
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
    const auto mark = [&changed](const QLine& line) {
        changed.append({std::min(line.x1(), line.x2()) - kLineReach,
                        std::max(line.x1(), line.x2()) + kLineReach});
    };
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
    std::sort(changed.begin(), changed.end());
    QList<std::pair<int, int>> merged;
    for (const auto& [from, to] : std::as_const(changed)) {
        if (!merged.isEmpty() && from <= merged.last().second + 1)
            merged.last().second = std::max(merged.last().second, to);
        else
            merged.append({from, to});
    }
    return merged;
}

void TChartLines::Redraw(const QList<TGraphLines>& graphs, int from, int to) {
    const QRect columns = QRect(QPoint(from, FClip.top()), QPoint(to, FClip.bottom())) & FClip;
    if (columns.isEmpty())
        return;
    QPainter painter(&FImage);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(columns, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setClipRect(columns);
    for (const TGraphLines& graph : graphs) {
        const QVector<QLine>& lines = graph.Lines;
        const auto first = std::lower_bound(lines.begin(), lines.end(), columns.left() - kLineReach,
                                            [](const QLine& line, int x) { return line.x2() < x; });
        auto last = first;
        while (last != lines.end() && last->x1() <= columns.right() + kLineReach)
            ++last;
        if (first == last)
            continue;
        painter.setPen(graph.Pen);
        painter.drawLines(&*first, int(last - first));
    }
    FColumnsDrawn += quint64(columns.width());
}
