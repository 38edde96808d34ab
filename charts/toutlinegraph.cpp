#include "toutlinegraph.h"

#include "tchartlines.h"

TOutlineGraph::TOutlineGraph(QCPAxis* key, QCPAxis* value, QCPAxisRect* plot,
                             const TChartLines& lines)
    : QCPGraph(key, value), FPlot(plot), FLines(lines) {}

QRect TOutlineGraph::clipRect() const {
    return FPlot ? FPlot->rect() : QCPGraph::clipRect();
}

QList<TOutlineGraph::TStroke> TOutlineGraph::Strokes(QCPPainter* painter) {
    QList<TStroke> strokes;
    FRecording = &strokes;
    painter->save();
    QCPGraph::draw(painter);
    painter->restore();
    FRecording = nullptr;
    return strokes;
}

void TOutlineGraph::draw(QCPPainter* painter) {
    if (FLines.Covers(this))
        return;
    QCPGraph::draw(painter);
}

void TOutlineGraph::drawLinePlot(QCPPainter* painter, const QVector<QPointF>& lines) const {
    if (!FRecording) {
        QCPGraph::drawLinePlot(painter, lines);
        return;
    }
    // As QCPGraph::drawLinePlot would draw them.
    if (painter->pen().style() == Qt::NoPen || painter->pen().color().alpha() == 0)
        return;
    applyDefaultAntialiasingHint(painter);
    FRecording->append({painter->pen(), painter->antialiasing(), lines});
}
