#pragma once

#include "seriesdata.h"

#include <QVector>

#include <qcustomplot.h>

#include <cstdint>
#include <vector>

// What a graph draws of a series: the points that draw the stretch of keys
// lower..upper into `columns` pixel columns as the whole data would. Every
// point while there are few; else the first and last point and, per pixel
// column, the lowest and highest value of the points it covers, in their
// order, both at the column's middle key, so that each column is drawn from
// top to bottom. One point beyond each end of the stretch is included so the
// line runs to the edges. Columns that cover the same points as in the last
// outline of the same values are not looked at again.
class TSeriesOutline {
public:
    QVector<QCPGraphData> Outline(const TSeriesData& data, double lower, double upper, int columns);

private:
    // A column of the last outline: the points it covers, and where its
    // points of the outline lie in FOutline.
    struct TGroup {
        std::uint32_t From = 1;
        std::uint32_t To = 0;
        std::uint32_t Offset = 0;
        std::uint32_t Count = 0;
    };

    std::vector<TGroup> FGroups;
    // The last outline of columns (shared with the graph it was handed to).
    QVector<QCPGraphData> FOutline;
    std::uint64_t FGeneration = 0; // of the values it was made of
};
