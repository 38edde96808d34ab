#include "toutlinegraph.h"

#include <cmath>

namespace {

// A linear axis' coordinate as a whole pixel: qRound, as QLineF::toLine
// rounds a line's ends, of the same arithmetic as QCPAxis::coordToPixel for
// a horizontal or vertical axis that is not reversed, so that the results
// agree to the bit.
class TLinearMap {
public:
    explicit TLinearMap(const QCPAxis& axis)
        : FLower(axis.range().lower), FSize(axis.range().size()), FInverse(1.0 / FSize),
          FHorizontal(axis.orientation() == Qt::Horizontal),
          FStart(FHorizontal ? axis.axisRect()->left() : axis.axisRect()->bottom()),
          FLength(FHorizontal ? axis.axisRect()->width() : axis.axisRect()->height()) {}

    static bool Follows(const QCPAxis& axis, Qt::Orientation orientation) {
        return axis.orientation() == orientation && axis.scaleType() == QCPAxis::stLinear &&
               !axis.rangeReversed();
    }

    // False for a value that is not a number or lies far off the pixels.
    bool Pixel(double value, int& to) const {
        // The division is most of the cost. Multiplying by its inverse
        // instead comes within a millionth of a pixel of the same result for
        // any pixel short of kFarPixel, so it rounds the same way unless it
        // lies that close to halfway between two pixels: only then is the
        // division itself worked out. A value not a number fails the first
        // test and takes the same way.
        const double quick = Map((value - FLower) * FInverse);
        if (std::fabs(quick) < TOutlineGraph::kFarPixel / 2) {
            const int rounded = qRound(quick);
            if (std::fabs(quick - rounded) < 0.5 - kNearHalfway) {
                to = rounded;
                return true;
            }
        }
        const double exact = Map((value - FLower) / FSize);
        if (!(std::fabs(exact) < TOutlineGraph::kFarPixel))
            return false;
        to = qRound(exact);
        return true;
    }

private:
    static constexpr double kNearHalfway = 1e-6;

    double Map(double fraction) const {
        return FHorizontal ? fraction * FLength + FStart : FStart - fraction * FLength;
    }

    double FLower;
    double FSize;
    double FInverse;
    bool FHorizontal;
    int FStart;
    int FLength;
};

} // namespace

TOutlineGraph::TOutlineGraph(QCPAxis* key, QCPAxis* value, QCPAxisRect* plot, TCovered covered)
    : QCPGraph(key, value), FPlot(plot), FCovered(std::move(covered)) {}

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
    if (FCovered && FCovered(this))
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
    if (!key || !value || mAdaptiveSampling || (mLineStyle != lsLine && mLineStyle != lsStepLeft) ||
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
    const bool steps = mLineStyle == lsStepLeft;
    int lastY = 0;
    if (!y.Pixel(begin->value, lastY))
        return false;
    // Written in place: appending point by point costs more than the
    // arithmetic.
    QVector<QPoint>& points = line.Points;
    points.resize((end - begin) * (steps ? 2 : 1));
    QPoint* out = points.data();
    for (auto at = begin; at != end; ++at) {
        int px = 0;
        int py = 0;
        if (!x.Pixel(at->key, px) || !y.Pixel(at->value, py)) {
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
