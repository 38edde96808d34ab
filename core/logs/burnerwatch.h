#pragma once

#include "burnerstatistics.h"
#include "eventhistory.h"

#include <QDateTime>

#include <optional>

// Follows the burner through the signals the window shows and reports its
// starts, flames and stops as events and into the statistics. The rules are
// in docs/events.md; in short: a start begins when the fan comes on while
// heat is called for (or the screw gives a new start dose after a purge),
// the flame is seen at the second photo-cell read in a row that sees light,
// a start fails when the controller purges (flue-gas fan alone) or stops
// while heat is still called for, and the burner has stopped when its fan
// is off.
//
// After every restart (a connect, a lost line, a silence) the first read of
// each signal is a baseline: a burner found running is followed from then
// on, but no start, ignition or failure is made up for what was not seen.
class TBurnerWatch {
public:
    enum class TSignal {
        Inputs,     // bit 0: the photo cell
        Out1,       // the screw, the rotor, the hot air, the flue-gas fan
        PortC,      // bit 2: the fan
        TermoState, // 1: the thermostat calls for heat
    };

    enum class TPhase {
        Baseline, // not every signal read since the restart
        Rest,     // fan off
        Starting, // a start seen from its beginning, no flame yet
        Burning,  // flame
        Purging,  // after a failed start or a lost flame: the fans alone
        AfterRun, // heat no longer called for, the fan still on
        Unknown,  // the fan on, but what the burner does is not known yet
    };

    // Two read times further apart than this count no time: the poll stood.
    static constexpr qint64 kMaxReadGapMs = 5000;

    TBurnerWatch(TEventHistory& history, TBurnerStatistics& statistics)
        : FHistory(history), FStatistics(statistics) {}

    // Forgets the signals: the next reads are a baseline. A start under way
    // is neither an ignition nor a failure.
    void Restart();
    void Read(const QDateTime& when, TSignal signal, int value);

    TPhase Phase() const { return FPhase; }

private:
    void Step(const QDateTime& when);
    void BeginStart(const QDateTime& when);
    void FailStart(const QDateTime& when);
    void Add(const QDateTime& when, const QString& text);

    bool Fan() const;
    bool Demand() const;
    bool Screw() const;
    // The screw, the rotor or the hot air: the burner is doing something.
    bool Working() const;
    // The flue-gas fan alone among the burner's outputs.
    bool Purge() const;
    bool Flame() const { return FLitReads >= 2; }

    TEventHistory& FHistory;
    TBurnerStatistics& FStatistics;

    std::optional<int> FInputs, FOut1, FPortC, FTermoState;
    TPhase FPhase = TPhase::Baseline;
    // The last read whose time is counted, in ms since the epoch; none after
    // a restart. A number, as a read compares and counts it each time: a
    // local time would be converted again for each.
    std::optional<qint64> FMark;
    QDateTime FStartTime;
    bool FArmed = false; // the start's outputs have been seen on
    // The photo cell saw light when the start began, and has not gone dark
    // since: a hot restart, whose flame is no ignition.
    bool FWarm = false;
    int FLitReads = 0;   // photo-cell reads in a row that saw light
    QDateTime FLitSince;
};
