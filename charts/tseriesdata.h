#pragma once

#include "seriesvalues.h"

#include <QVector>

#include <qcustomplot.h>

#include <cstdint>
#include <utility>
#include <vector>

// The points of a series: y values by index (the index is the x), with the
// lowest and highest value over aligned blocks of 64, 128, 256, ... points,
// so that any stretch of any length can be outlined from a number of points
// that depends on the columns it is drawn into, not on the points it holds.
class TSeriesData {
public:
    void Append(double y);
    void Clear();
    qsizetype Count() const { return FY.Count(); }
    double Y(qsizetype index) const { return FY[index]; }

    // The points that draw the stretch of keys lower..upper into `columns`
    // pixel columns as the whole data would: every point while there are
    // few, else the first and last point and, per pixel column, the lowest
    // and highest value of the points it covers, in their order, both at the
    // column's middle key, so that each column is drawn from top to bottom.
    // One point beyond each end of the stretch is included so the line runs
    // to the edges. Columns that cover the same points as in the last
    // outline are not looked at again.
    QVector<QCPGraphData> Outline(double lower, double upper, int columns) const;

    // The lowest and the highest value of the points from..to (both within
    // the data, from <= to), found through the blocks.
    std::pair<double, double> Range(qsizetype from, qsizetype to) const;

private:
    // A block keeps where its extremes lie; their values are in FY.
    struct TBlock {
        std::uint32_t MinAt;
        std::uint32_t MaxAt;
    };
    static constexpr int kFirstLevelShift = 6; // blocks of 64 points

    // Where the lowest and the highest value of the points from..to lie.
    std::pair<qsizetype, qsizetype> Extremes(qsizetype from, qsizetype to) const;
    // The same, point by point.
    std::pair<qsizetype, qsizetype> ExtremesOfPoints(qsizetype from, qsizetype to) const;

    // A column of the last outline: the points it covers, and where its
    // points of the outline lie in FOutline.
    struct TGroup {
        std::uint32_t From = 1;
        std::uint32_t To = 0;
        std::uint32_t Offset = 0;
        std::uint32_t Count = 0;
    };

    TSeriesValues FY;
    // FLevels[j] holds blocks of 64 << j points.
    std::vector<std::vector<TBlock>> FLevels;
    mutable std::vector<TGroup> FGroups;
    // The last outline of columns (shared with the graph it was handed to).
    mutable QVector<QCPGraphData> FOutline;
};
