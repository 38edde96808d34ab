#pragma once

#include "ownercounters.h"

#include <QString>

#include <chrono>
#include <functional>

// Keeps the owner's counts in their file: loaded at the start, written
// when they changed at most once an interval, and at the end. What is
// published is what the file holds (Written): a count told is never more
// than the file has, so after a crash the counts go on from the file and
// nothing told is ever taken back (Home Assistant would read a total that
// went down as a new meter).
class TCounterKeeper {
public:
    using TClock = std::chrono::steady_clock;
    using TLog = std::function<void(const QString& line)>;

    static constexpr std::chrono::seconds kInterval{60};

    TCounterKeeper(QString path, TOwnerCounters& counters, TLog log,
                   std::chrono::milliseconds interval = kInterval);

    // The counts go on from the file. A file that cannot be read as one is
    // moved aside ("<path>.bad"), told on the log, and the counts begin at 0.
    void Load();
    // Writes the counts when they changed and the interval has passed
    // since the last write.
    void Tick(TClock::time_point now);
    // Writes the counts now if they changed (the service stops, the owner
    // pressed a button).
    void Flush();

    const TOwnerCounts& Written() const { return FWritten; }
    const QString& Path() const { return FPath; }

private:
    bool Write();

    QString FPath;
    TOwnerCounters& FCounters;
    TLog FLog;
    std::chrono::milliseconds FInterval;
    TOwnerCounts FWritten;
    TClock::time_point FLastWrite{};
    bool FFailing = false;
};
