/*
 * Keeps the file and the live counters in step. Load seeds both the counters and FWritten from the
 * file. Each write copies the counts into FWritten only when the save succeeded, so Written always
 * matches the last file written. Tick writes at most once per interval, and only when the counts
 * differ from FWritten; Flush writes at once.
 */
#include "counterkeeper.h"

#include "counterfile.h"

#include <QFile>

#include <exception>

TCounterKeeper::TCounterKeeper(QString path, TOwnerCounters& counters, TLog log,
                               std::chrono::milliseconds interval)
    : FPath(std::move(path)), FCounters(counters), FLog(std::move(log)), FInterval(interval) {}

void TCounterKeeper::Load() {
    try {
        if (const std::optional<TOwnerCounts> counts = CounterFile::Load(FPath)) {
            FCounters.Resume(*counts);
            // FWritten starts equal to the counts resumed, so nothing is written until a count
            // changes.
            FWritten = *counts;
            FLog(QStringLiteral("counters: going on from %1").arg(FPath));
        } else {
            FLog(QStringLiteral("counters: none yet, beginning at 0 (%1)").arg(FPath));
        }
    } catch (const std::exception& error) {
        const QString aside = FPath + QStringLiteral(".bad");
        // An older .bad file is removed first, because QFile::rename does not overwrite. The
        // counters are not resumed, and FWritten keeps its defaults.
        QFile::remove(aside);
        QFile::rename(FPath, aside);
        FLog(QStringLiteral("counters: %1; the file is kept as %2 and the counts begin at 0")
                 .arg(QString::fromUtf8(error.what()), aside));
    }
}

void TCounterKeeper::Tick(TClock::time_point now) {
    if (FCounters.Counts() == FWritten || now - FLastWrite < FInterval)
        return;
    // The interval restarts even when the write fails, so a failing file is tried again once an
    // interval rather than on every tick.
    FLastWrite = now;
    Write();
}

void TCounterKeeper::Flush() {
    if (FCounters.Counts() == FWritten)
        return;
    // Flush also restarts the interval, so a Tick right after it does not write again.
    FLastWrite = TClock::now();
    Write();
}

bool TCounterKeeper::Write() {
    try {
        CounterFile::Save(FPath, FCounters.Counts());
    } catch (const std::exception& error) {
        // Told once until a write succeeds again; the counts told stay
        // those of the last file written.
        if (!FFailing)
            FLog(QStringLiteral("counters: %1").arg(QString::fromUtf8(error.what())));
        FFailing = true;
        return false;
    }
    if (FFailing)
        FLog(QStringLiteral("counters: written again"));
    FFailing = false;
    // Only a successful save moves FWritten. After a failure the published counts stay those of
    // the file, and the next try compares against them.
    FWritten = FCounters.Counts();
    return true;
}
