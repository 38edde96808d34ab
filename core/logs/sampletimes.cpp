/*
 * Keeps one time per sample index as a 32-bit offset in seconds from the first time set, with
 * kNone for indices without a time. The first Set fixes the base until Clear.
 */
#include "sampletimes.h"

#include <algorithm>

void TSampleTimes::Set(qsizetype index, const QDateTime& when) {
    if (index < 0)
        return;
    const qint64 seconds = when.toSecsSinceEpoch();
    if (!FHasBase) {
        FBase = seconds;
        FHasBase = true;
    }
    // Growing fills the gap with kNone, so setting index 5 first leaves 0 to 4 untimed.
    FSeconds.Resize(index + 1, kNone);
    // 68 years either side of the first sample fit; a clock beyond that is clamped.
    const qint64 offset = std::clamp<qint64>(seconds - FBase, INT32_MIN + 1, INT32_MAX);
    FSeconds[index] = std::int32_t(offset);
}

void TSampleTimes::SetRun(qsizetype first, qsizetype count, const QDateTime& when) {
    if (first < 0 || count <= 0)
        return;
    Set(first, when);
    const std::int32_t start = FSeconds[first];
    FSeconds.Resize(first + count, kNone);
    // Consecutive seconds from the first: start 100 with count 3 gives 100, 101, 102, capped at
    // INT32_MAX.
    for (qsizetype k = 1; k < count; ++k)
        FSeconds[first + k] = std::int32_t(std::min<qint64>(qint64(start) + k, INT32_MAX));
}

void TSampleTimes::Clear() {
    FSeconds.Clear();
    FBase = 0;
    FHasBase = false;
}

std::optional<QDateTime> TSampleTimes::At(qsizetype index) const {
    const std::optional<qint64> second = SecondAt(index);
    if (!second)
        return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(*second);
}

std::optional<qint64> TSampleTimes::SecondAt(qsizetype index) const {
    if (index < 0 || index >= FSeconds.Count() || FSeconds[index] == kNone)
        return std::nullopt;
    return FBase + FSeconds[index];
}

std::optional<qsizetype> TSampleTimes::LastAtOrBefore(const QDateTime& when) const {
    if (!FHasBase)
        return std::nullopt;
    const auto target =
        std::int32_t(std::clamp<qint64>(when.toSecsSinceEpoch() - FBase, INT32_MIN + 1, INT32_MAX));
    // kNone is below every time, so untimed samples sort first.
    qsizetype lower = 0;
    qsizetype upper = FSeconds.Count();
    // Finds the first offset above the target, so the offsets must ascend: [kNone, 0, 5, 9] with
    // target 6 ends at 3 and returns 2.
    while (lower < upper) {
        const qsizetype middle = lower + (upper - lower) / 2;
        if (FSeconds[middle] <= target)
            lower = middle + 1;
        else
            upper = middle;
    }
    if (lower == 0 || FSeconds[lower - 1] == kNone)
        return std::nullopt;
    return lower - 1;
}
