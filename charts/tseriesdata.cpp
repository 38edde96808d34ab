#include "tseriesdata.h"

#include <algorithm>
#include <bit>
#include <cmath>

void TSeriesData::Append(double y) {
    const auto at = std::uint32_t(FY.Count());
    FY.Append(y);
    for (size_t j = 0; j < FLevels.size(); ++j) {
        std::vector<TBlock>& level = FLevels[j];
        const size_t index = at >> (kFirstLevelShift + j);
        if (index == level.size()) {
            level.push_back({at, at});
            continue;
        }
        TBlock& block = level[index];
        if (y < FY[block.MinAt])
            block.MinAt = at;
        if (y > FY[block.MaxAt])
            block.MaxAt = at;
    }
    // A level begins when the data first fills one of its blocks: its first
    // block spans everything held, the two blocks of the level below it.
    const qsizetype size = qsizetype(1) << (kFirstLevelShift + FLevels.size());
    if (Count() == size) {
        const auto [minAt, maxAt] =
            FLevels.empty() ? ExtremesOfPoints(0, size - 1) : Extremes(0, size - 1);
        FLevels.push_back({TBlock{std::uint32_t(minAt), std::uint32_t(maxAt)}});
    }
}

std::pair<qsizetype, qsizetype> TSeriesData::ExtremesOfPoints(qsizetype from, qsizetype to) const {
    qsizetype minAt = from;
    qsizetype maxAt = from;
    for (qsizetype at = from + 1; at <= to; ++at) {
        if (FY[at] < FY[minAt])
            minAt = at;
        if (FY[at] > FY[maxAt])
            maxAt = at;
    }
    return {minAt, maxAt};
}

void TSeriesData::Clear() {
    FY.Clear();
    FLevels.clear();
    FGroups.clear();
    FOutline.clear();
}

std::pair<double, double> TSeriesData::Range(qsizetype from, qsizetype to) const {
    const auto [minAt, maxAt] = Extremes(from, to);
    return {FY[size_t(minAt)], FY[size_t(maxAt)]};
}

std::pair<qsizetype, qsizetype> TSeriesData::Extremes(qsizetype from, qsizetype to) const {
    qsizetype minAt = from;
    qsizetype maxAt = from;
    const auto take = [&](qsizetype low, qsizetype high) {
        if (FY[low] < FY[minAt])
            minAt = low;
        if (FY[high] > FY[maxAt])
            maxAt = high;
    };
    for (qsizetype at = from; at <= to;) {
        // The largest block that starts here and ends within the stretch:
        // its size divides `at` and does not exceed what is left.
        const int alignment = at == 0 ? 63 : std::countr_zero(quint64(at));
        const int fits = std::bit_width(quint64(to - at + 1)) - 1;
        const int level = std::min({alignment, fits, kFirstLevelShift + int(FLevels.size()) - 1}) -
                          kFirstLevelShift;
        if (level < 0) {
            take(at, at);
            ++at;
            continue;
        }
        const int shift = kFirstLevelShift + level;
        const TBlock& block = FLevels[size_t(level)][size_t(at >> shift)];
        take(block.MinAt, block.MaxAt);
        at += qsizetype(1) << shift;
    }
    return {minAt, maxAt};
}

QVector<QCPGraphData> TSeriesData::Outline(double lower, double upper, int columns) const {
    QVector<QCPGraphData> points;
    if (FY.IsEmpty() || !(upper >= lower))
        return points;
    const qsizetype last = Count() - 1;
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
            points.append(QCPGraphData(double(i), FY[i]));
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
    const bool aligned = perColumn >= double(qsizetype(1) << kFirstLevelShift);
    // The first key of a column's group, within first..end + 1.
    const auto boundary = [&](qsizetype column) {
        const double key = std::ceil(lower + (double(column) - 0.5) * perColumn);
        if (!(key > double(first)))
            return first;
        if (key > double(end))
            return end + 1;
        const auto at = qsizetype(key);
        return aligned ? std::max(first, at & ~((qsizetype(1) << kFirstLevelShift) - 1)) : at;
    };
    const qsizetype firstColumn = columnOf(first);
    const qsizetype groups = columnOf(end) - firstColumn + 1;
    points.reserve(2 * groups + 2);
    // The points beyond each end at their own keys, where those lie outside
    // the columns' middles, so that the line runs to the edges.
    if (double(first) < middle(firstColumn))
        points.append(QCPGraphData(double(first), FY[first]));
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
            const auto [minAt, maxAt] = Extremes(from, to);
            points.append(QCPGraphData(key, FY[std::min(minAt, maxAt)]));
            if (minAt != maxAt)
                points.append(QCPGraphData(key, FY[std::max(minAt, maxAt)]));
            group.From = std::uint32_t(from);
            group.To = std::uint32_t(to);
            group.Count = std::uint32_t(points.size()) - offset;
        }
        group.Offset = offset;
        from = following;
    }
    if (points.constLast().key < double(end))
        points.append(QCPGraphData(double(end), FY[end]));
    FOutline = points;
    return points;
}
