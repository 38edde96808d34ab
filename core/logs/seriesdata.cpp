#include "seriesdata.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>

namespace {

// Whether `y` is a lower (higher) extreme than `than`. A missing value (NaN)
// is never one, and any value is one against a missing value: a stretch's
// extremes are its values', and missing only where all are missing.
bool Lower(double y, double than) {
    return y < than || (std::isnan(than) && !std::isnan(y));
}

bool Higher(double y, double than) {
    return y > than || (std::isnan(than) && !std::isnan(y));
}

std::uint64_t NewGeneration() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

} // namespace

TSeriesData::TSeriesData() : FGeneration(NewGeneration()) {}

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
        bool changed = false;
        if (Lower(y, FY[block.MinAt])) {
            block.MinAt = at;
            changed = true;
        }
        if (Higher(y, FY[block.MaxAt])) {
            block.MaxAt = at;
            changed = true;
        }
        // A block of the next level holds this one: its extremes lie at
        // least as far out, so a point that moved neither here moves
        // neither there.
        if (!changed)
            break;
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
        if (Lower(FY[at], FY[minAt]))
            minAt = at;
        if (Higher(FY[at], FY[maxAt]))
            maxAt = at;
    }
    return {minAt, maxAt};
}

void TSeriesData::Clear() {
    FY.Clear();
    FLevels.clear();
    FGeneration = NewGeneration();
}

std::pair<double, double> TSeriesData::Range(qsizetype from, qsizetype to) const {
    const auto [minAt, maxAt] = Extremes(from, to);
    return {FY[size_t(minAt)], FY[size_t(maxAt)]};
}

std::pair<qsizetype, qsizetype> TSeriesData::Extremes(qsizetype from, qsizetype to) const {
    qsizetype minAt = from;
    qsizetype maxAt = from;
    const auto take = [&](qsizetype low, qsizetype high) {
        if (Lower(FY[low], FY[minAt]))
            minAt = low;
        if (Higher(FY[high], FY[maxAt]))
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
