#pragma once

#include "chunkedarray.h"

#include <QDateTime>

#include <cstdint>
#include <optional>

// When each sample of a log was taken, by sample index: whole seconds,
// four bytes a sample (seconds from the first timed sample). Samples read
// from a file have no time unless the file kept them (with its events);
// neither has an index never set.
class TSampleTimes {
public:
    // The sample at `index` was taken at `when`; indices before it that were
    // never set stay without a time.
    void Set(qsizetype index, const QDateTime& when);
    // Samples first..first + count - 1 were taken a second apart from `when`.
    void SetRun(qsizetype first, qsizetype count, const QDateTime& when);
    void Clear();
    // The local time of the sample at `index`, if it has one.
    std::optional<QDateTime> At(qsizetype index) const;
    // The same as seconds since 1970: no time-zone conversion, for many calls.
    std::optional<qint64> SecondAt(qsizetype index) const;
    // One past the highest index set.
    qsizetype Count() const { return FSeconds.Count(); }
    // The last sample taken at or before `when`, both to the whole second;
    // none before the first timed sample. Samples are taken to be timed in
    // order, untimed ones (read from a file) before the timed.
    std::optional<qsizetype> LastAtOrBefore(const QDateTime& when) const;

private:
    static constexpr std::int32_t kNone = INT32_MIN;
    qint64 FBase = 0; // seconds since the epoch of the first timed sample
    bool FHasBase = false;
    TChunkedArray<std::int32_t> FSeconds; // from FBase, or kNone
};
