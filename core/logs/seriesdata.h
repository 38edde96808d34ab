#pragma once

#include "seriesvalues.h"

#include <QtGlobal>

#include <cstdint>
#include <utility>
#include <vector>

// The values of a log series: y values by index (the index is the x), with
// the lowest and highest value over aligned blocks of 64, 128, 256, ...
// points, so that the extremes of any stretch of any length are found from
// a number of blocks that grows with the logarithm of its length. A chart
// outlines a week of samples this way without looking at each of them
// (charts/tseriesoutline.h).
class TSeriesData {
public:
    TSeriesData();

    void Append(double y);
    void Clear();
    qsizetype Count() const { return FY.Count(); }
    double Y(qsizetype index) const { return FY[index]; }

    // The lowest and the highest value of the points from..to (both within
    // the data, from <= to), found through the blocks. A missing value
    // (NaN, a second without a sample) counts only where all are missing:
    // then both are NaN.
    std::pair<double, double> Range(qsizetype from, qsizetype to) const;
    // Where they lie.
    std::pair<qsizetype, qsizetype> Extremes(qsizetype from, qsizetype to) const;

    // Which values these are: a new number whenever the values are cleared
    // or the data is made, never the same for two; appended points keep it.
    // Whoever keeps something worked out from the values (an outline) knows
    // by it that those values are gone.
    std::uint64_t Generation() const { return FGeneration; }

    static constexpr int kFirstLevelShift = 6; // blocks of 64 points

private:
    // A block keeps where its extremes lie; their values are in FY.
    struct TBlock {
        std::uint32_t MinAt;
        std::uint32_t MaxAt;
    };

    // The extremes of the points from..to, point by point.
    std::pair<qsizetype, qsizetype> ExtremesOfPoints(qsizetype from, qsizetype to) const;

    TSeriesValues FY;
    // FLevels[j] holds blocks of 64 << j points.
    std::vector<std::vector<TBlock>> FLevels;
    std::uint64_t FGeneration;
};
