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

void TSeriesData::AddGroup(QVector<QCPGraphData>& points, qsizetype minAt, qsizetype maxAt) const {
    const auto add = [&](qsizetype index) {
        if (points.isEmpty() || points.constLast().key < double(index))
            points.append(QCPGraphData(double(index), FY[index]));
    };
    add(std::min(minAt, maxAt));
    add(std::max(minAt, maxAt));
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
    // One group per column; wide columns start on a block boundary, so
    // that their extremes come from the blocks alone. The last column runs
    // to the end, so the newest points, not yet a whole block, are in it.
    const bool aligned = count >= (qsizetype(1) << kFirstLevelShift) * columns;
    // The column boundaries first + column * count / columns, stepped
    // along without a division per column.
    const qsizetype step = count / columns;
    const qsizetype remainder = count % columns;
    qsizetype share = 0; // column * count / columns
    qsizetype carried = 0; // column * count % columns
    const auto next = [&] {
        share += step;
        carried += remainder;
        if (carried >= columns) {
            carried -= columns;
            ++share;
        }
    };
    const auto boundary = [&](qsizetype column) {
        const qsizetype at = first + share;
        return aligned && column > 0 && column < columns
                   ? at & ~((qsizetype(1) << kFirstLevelShift) - 1)
                   : at;
    };
    points.reserve(2 * columns + 2);
    points.append(QCPGraphData(double(first), FY[first]));
    // Points never change once held, so a column that covers the same
    // points as in the last outline has the same one or two points in it:
    // as the data grows under a view of all of it, only a few columns move
    // each time. The others are copied from the last outline, which lies in
    // order, rather than read again from all over the data.
    const QVector<QCPGraphData> previous = FOutline;
    // Columns lie in order in both outlines, so unchanged columns that
    // follow one another are one stretch of the last outline: copied a run
    // at a time.
    qsizetype runFrom = 0;
    qsizetype runCount = 0;
    const auto flush = [&] {
        if (runCount == 0)
            return;
        const qsizetype size = points.size();
        points.resize(size + runCount);
        std::copy_n(previous.constData() + runFrom, runCount, points.data() + size);
        runCount = 0;
    };
    FGroups.resize(size_t(columns));
    qsizetype from = boundary(0);
    for (qsizetype column = 0; column < columns; ++column) {
        next();
        const qsizetype following = boundary(column + 1);
        const qsizetype to = following - 1;
        TGroup& group = FGroups[size_t(column)];
        if (to < from) {
            group = TGroup();
            from = following;
            continue;
        }
        const auto offset = std::uint32_t(points.size() + runCount);
        if (group.From == std::uint32_t(from) && group.To == std::uint32_t(to)) {
            if (runCount == 0)
                runFrom = group.Offset;
            runCount += group.Count;
        } else {
            flush();
            const auto [minAt, maxAt] = Extremes(from, to);
            AddGroup(points, minAt, maxAt);
            group.From = std::uint32_t(from);
            group.To = std::uint32_t(to);
            group.Count = std::uint32_t(points.size()) - offset;
        }
        group.Offset = offset;
        from = following;
    }
    flush();
    AddGroup(points, end, end);
    FOutline = points;
    return points;
}
