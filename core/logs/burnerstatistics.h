#pragma once

#include <QDateTime>
#include <QList>

#include <map>
#include <optional>

// The burner's figures over some stretch of time.
struct TBurnerFigures {
    int Starts = 0;             // starts begun
    int Ignitions = 0;          // starts that gave a flame
    int FailedStarts = 0;       // starts the controller gave up without a flame
    int FlamesLost = 0;         // flames that went out while heat was called for
    double IgnitionSeconds = 0; // the ignition times of the ignitions, summed
    double LongestIgnition = 0; // seconds
    double ObservedSeconds = 0; // time the figures cover: connected and answering
    double BurnSeconds = 0;     // time with a flame
    double ScrewSeconds = 0;    // time the feed screw ran

    // Seconds; none without an ignition.
    std::optional<double> AverageIgnition() const;
    // The pellets fed at a screw capacity in kg/h.
    double PelletsKg(double capacityKgPerHour) const;

    TBurnerFigures& operator+=(const TBurnerFigures& other);
};

struct THourFigures {
    QDateTime Hour; // local time, the start of the clock hour
    TBurnerFigures Figures;
};

// The burner's figures of the time connected, in total and per clock hour,
// fed by TBurnerWatch: the counts as its events happen, the times as
// stretches between two reads. A page may ask every second; a report asks
// for the hours. One entry per hour with anything in it: a year is 8,760.
class TBurnerStatistics {
public:
    // The screw's capacity in kg/h, for the pellet estimate; 0 until set.
    void SetCapacity(double kgPerHour) { FCapacity = kgPerHour > 0 ? kgPerHour : 0; }
    double Capacity() const { return FCapacity; }

    // The stretch from `from` to `to` was observed, with the flame burning
    // and the screw running as given throughout; split at the clock hours.
    void AddTime(const QDateTime& from, const QDateTime& to, bool burning, bool screw);
    // The same in ms since the epoch.
    void AddTime(qint64 fromMs, qint64 toMs, bool burning, bool screw);
    void AddStart(const QDateTime& when);
    void AddIgnition(const QDateTime& when, double seconds);
    void AddFailedStart(const QDateTime& when);
    void AddFlameLost(const QDateTime& when);

    void Clear();

    const TBurnerFigures& Total() const { return FTotal; }
    // The hours with figures, oldest first.
    QList<THourFigures> Hours() const;
    // The figures of the clock hour that holds `when` (zero if none).
    TBurnerFigures HourOf(const QDateTime& when) const;
    // The pellet estimate at the capacity set.
    double PelletsKg(const TBurnerFigures& figures) const { return figures.PelletsKg(FCapacity); }

    // The local clock hour that holds `when`, as a time.
    static QDateTime HourStart(const QDateTime& when);

private:
    TBurnerFigures& At(const QDateTime& when);

    double FCapacity = 0;
    TBurnerFigures FTotal;
    std::map<qint64, TBurnerFigures> FHours; // by the hour's start, ms since the epoch
    // The clock hour AddTime last met, ms since the epoch: [begin, end).
    qint64 FHourBegin = 0;
    qint64 FHourEnd = 0;
};
