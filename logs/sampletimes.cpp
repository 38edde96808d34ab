/*
 * Keeps a time per sample index as a 32-bit offset in seconds from the first time set, with kNone
 * marking indices never set. At adds the base back and returns no time for those indices.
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
    // Growing the list fills the gap with kNone, so indices that were skipped read back as having
    // no time.
    FSeconds.Resize(index + 1, kNone);
    // 68 years either side of the first sample fit; a clock beyond that is clamped.
    const qint64 offset = std::clamp<qint64>(seconds - FBase, INT32_MIN + 1, INT32_MAX);
    FSeconds[index] = std::int32_t(offset);
}

void TSampleTimes::Clear() {
    FSeconds.Clear();
    FBase = 0;
    FHasBase = false;
}

std::optional<QDateTime> TSampleTimes::At(qsizetype index) const {
    if (index < 0 || index >= FSeconds.Count() || FSeconds[index] == kNone)
        return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(FBase + FSeconds[index]);
}
