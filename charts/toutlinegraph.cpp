#include "toutlinegraph.h"

#include "tchartlines.h"

#include <cmath>

namespace {

// A linear axis' coordinate as a pixel, by the same arithmetic as
// QCPAxis::coordToPixel for a horizontal or vertical axis that is not
// reversed, so that the results agree to the bit.
struct TLinearMap {
    explicit TLinearMap(const QCPAxis& axis)
        : Lower(axis.range().lower), Size(axis.range().size()),
          Horizontal(axis.orientation() == Qt::Horizontal),
          Start(Horizontal ? axis.axisRect()->left() : axis.axisRect()->bottom()),
          Length(Horizontal ? axis.axisRect()->width() : axis.axisRect()->height()) {}
    double operator()(double value) const {
        return Horizontal ? (value - Lower) / Size * Length + Start
                          : Start - (value - Lower) / Size * Length;
    }
    static bool Follows(const QCPAxis& axis, Qt::Orientation orientation) {
        return axis.orientation() == orientation && axis.scaleType() == QCPAxis::stLinear &&
               !axis.rangeReversed();
    }
    double Lower;
    double Size;
    bool Horizontal;
    int Start;
    int Length;
};

} // namespace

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

bool TOutlineGraph::PixelLine(QCPPainter* painter, TPixelLine& line) const {
    const QCPAxis* key = keyAxis();
    const QCPAxis* value = valueAxis();
    if (!key || !value || mAdaptiveSampling ||
        (mLineStyle != lsLine && mLineStyle != lsStepLeft) ||
        !TLinearMap::Follows(*key, Qt::Horizontal) || !TLinearMap::Follows(*value, Qt::Vertical))
        return false;
    line.Pen = mPen;
    line.Points.clear();
    // As QCPGraph::draw: nothing for an empty range or no data; the line's
    // smoothing as drawLinePlot sets it.
    if (key->range().size() <= 0 || mDataContainer->isEmpty() || mPen.style() == Qt::NoPen ||
        mPen.color().alpha() == 0)
        return true;
    painter->save();
    applyDefaultAntialiasingHint(painter);
    line.Antialiased = painter->antialiasing();
    painter->restore();
    QCPGraphDataContainer::const_iterator begin;
    QCPGraphDataContainer::const_iterator end;
    getVisibleDataBounds(begin, end, QCPDataRange(0, dataCount()));
    if (begin == end)
        return true;
    const TLinearMap x(*key);
    const TLinearMap y(*value);
    const auto pixel = [](double at, int& to) {
        if (!(std::fabs(at) < kFarPixel)) // also a NaN
            return false;
        to = qRound(at); // as QLineF::toLine rounds a line's ends
        return true;
    };
    const bool steps = mLineStyle == lsStepLeft;
    int lastY = 0;
    if (!pixel(y(begin->value), lastY))
        return false;
    // Written in place: appending point by point costs more than the
    // arithmetic.
    QVector<QPoint>& points = line.Points;
    points.resize((end - begin) * (steps ? 2 : 1));
    QPoint* out = points.data();
    for (auto at = begin; at != end; ++at) {
        int px = 0;
        int py = 0;
        if (!pixel(x(at->key), px) || !pixel(y(at->value), py)) {
            points.clear();
            return false;
        }
        // A step: along at the last value, then up or down to this one.
        if (steps)
            *out++ = QPoint(px, lastY);
        *out++ = QPoint(px, py);
        lastY = py;
    }
    return true;
}
