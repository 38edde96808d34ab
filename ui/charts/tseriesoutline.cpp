#include "tseriesoutline.h"

#include <algorithm>
#include <cmath>

QVector<QCPGraphData> TSeriesOutline::Outline(const TSeriesData& data, double lower, double upper,
                                              int columns) {
    QVector<QCPGraphData> points;
    // Other values than those the last outline was made of: nothing of it holds.
    if (data.Generation() != FGeneration) {
        FGroups.clear();
        FOutline.clear();
        FGeneration = data.Generation();
    }
    if (data.Count() == 0 || !(upper >= lower))
        return points;
    const qsizetype last = data.Count() - 1;
    const auto clamp = [last](double key) {
        if (!(key > 0))
            return qsizetype(0);
        return key >= double(last) ? last : qsizetype(key);
    };
    const qsizetype first = std::max<qsizetype>(0, clamp(std::floor(lower)) - 1);
    const qsizetype end = std::min(last, clamp(std::ceil(upper)) + 1);
    const qsizetype count = end - first + 1;
    columns = std::max(1, columns);
    if (count <= 4 * qsizetype(columns)) {
        FGroups.clear();
        FOutline.clear();
        points.reserve(count);
        for (qsizetype i = first; i <= end; ++i)
            points.append(QCPGraphData(double(i), data.Y(i)));
        return points;
    }
    // One group of points per pixel column. The axis puts key k into column
    // round((k - lower) / perColumn); a column's group is drawn as one
    // upright line at the column's middle key, from its lowest to its
    // highest point in their order, so every column of a dense band is
    // drawn from top to bottom. (Points drawn at their own keys let a
    // group's line slant into the next column, and a column that no group
    // reached was crossed only by a slanting line: a white gap.)
    const double perColumn = (upper - lower) / columns;
    const auto columnOf = [&](qsizetype key) {
        return qsizetype(std::floor((double(key) - lower) / perColumn + 0.5));
    };
    const auto middle = [&](qsizetype column) { return lower + double(column) * perColumn; };
    // Wide columns start on a block boundary: their extremes then come from
    // the blocks alone, and the groups stay the same while the data grows
    // under a view of all of it (the bounds of whole blocks move seldom),
    // so only the few columns whose points changed are drawn again. Their
    // points then lie less than a block from their own column.
    const bool aligned = perColumn >= double(qsizetype(1) << TSeriesData::kFirstLevelShift);
    // The first key of a column's group, within first..end + 1.
    const auto boundary = [&](qsizetype column) {
        const double key = std::ceil(lower + (double(column) - 0.5) * perColumn);
        if (!(key > double(first)))
            return first;
        if (key > double(end))
            return end + 1;
        const auto at = qsizetype(key);
        return aligned
                   ? std::max(first, at & ~((qsizetype(1) << TSeriesData::kFirstLevelShift) - 1))
                   : at;
    };
    const qsizetype firstColumn = columnOf(first);
    const qsizetype groups = columnOf(end) - firstColumn + 1;
    points.reserve(2 * groups + 2);
    // The points beyond each end at their own keys, where those lie outside
    // the columns' middles, so that the line runs to the edges.
    if (double(first) < middle(firstColumn))
        points.append(QCPGraphData(double(first), data.Y(first)));
    // Points never change once held, so a column that covers the same
    // points as in the last outline has the same one or two values in it:
    // they are copied from the last outline, which lies in order, at this
    // outline's middle of the column, rather than read again from all over
    // the data.
    const QVector<QCPGraphData> previous = FOutline;
    FGroups.resize(size_t(groups));
    qsizetype from = boundary(firstColumn);
    for (qsizetype index = 0; index < groups; ++index) {
        const qsizetype column = firstColumn + index;
        const qsizetype following = boundary(column + 1);
        const qsizetype to = following - 1;
        TGroup& group = FGroups[size_t(index)];
        if (to < from) {
            group = TGroup();
            from = following;
            continue;
        }
        const double key = middle(column);
        const auto offset = std::uint32_t(points.size());
        if (group.From == std::uint32_t(from) && group.To == std::uint32_t(to)) {
            for (std::uint32_t i = 0; i < group.Count; ++i)
                points.append(QCPGraphData(key, previous[group.Offset + i].value));
        } else {
            const auto [minAt, maxAt] = data.Extremes(from, to);
            points.append(QCPGraphData(key, data.Y(std::min(minAt, maxAt))));
            if (minAt != maxAt)
                points.append(QCPGraphData(key, data.Y(std::max(minAt, maxAt))));
            group.From = std::uint32_t(from);
            group.To = std::uint32_t(to);
            group.Count = std::uint32_t(points.size()) - offset;
        }
        group.Offset = offset;
        from = following;
    }
    if (points.constLast().key < double(end))
        points.append(QCPGraphData(double(end), data.Y(end)));
    FOutline = points;
    return points;
}
