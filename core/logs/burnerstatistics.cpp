/*
 * Keeps the burner's figures twice: in one running total and in a map keyed by the start of each
 * local clock hour. Counts arrive as single events, which At files under their hour, creating the
 * hour on first use. Observed time arrives as stretches, which AddTime cuts at hour boundaries
 * while caching the current hour's bounds. Hours and HourOf read the map back without changing it.
 */
#include "burnerstatistics.h"

#include <algorithm>

namespace {

constexpr double kSecondsPerHour = 3600.0;

} // namespace

std::optional<double> TBurnerFigures::AverageIgnition() const {
    if (Ignitions == 0)
        return std::nullopt;
    // Example: 3 ignitions over 90 s give 30 s.
    return IgnitionSeconds / Ignitions;
}

double TBurnerFigures::PelletsKg(double capacityKgPerHour) const {
    // Example: 1800 screw seconds at 12 kg/h is half an hour, so 6 kg.
    return ScrewSeconds / kSecondsPerHour * capacityKgPerHour;
}

TBurnerFigures& TBurnerFigures::operator+=(const TBurnerFigures& other) {
    Starts += other.Starts;
    Ignitions += other.Ignitions;
    FailedStarts += other.FailedStarts;
    FlamesLost += other.FlamesLost;
    IgnitionSeconds += other.IgnitionSeconds;
    // The longest ignition is merged as a maximum, not a sum.
    LongestIgnition = std::max(LongestIgnition, other.LongestIgnition);
    ObservedSeconds += other.ObservedSeconds;
    BurnSeconds += other.BurnSeconds;
    ScrewSeconds += other.ScrewSeconds;
    return *this;
}

QDateTime TBurnerStatistics::HourStart(const QDateTime& when) {
    // Back by the minutes and seconds of the local time: right also where
    // the zone is off UTC by a part of an hour.
    const QTime local = when.toLocalTime().time();
    // Example: local 14:37:12.250 gives 37*60000 + 12*1000 + 250 = 2,232,250 ms; subtracting that
    // lands on 14:00:00.000.
    const qint64 intoHour = qint64(local.minute()) * 60'000 + local.second() * 1000 + local.msec();
    return when.addMSecs(-intoHour).toLocalTime();
}

TBurnerFigures& TBurnerStatistics::At(const QDateTime& when) {
    return FHours[HourStart(when).toMSecsSinceEpoch()];
}

void TBurnerStatistics::AddTime(const QDateTime& from, const QDateTime& to, bool burning,
                                bool screw) {
    AddTime(from.toMSecsSinceEpoch(), to.toMSecsSinceEpoch(), burning, screw);
}

void TBurnerStatistics::AddTime(qint64 fromMs, qint64 toMs, bool burning, bool screw) {
    // In milliseconds since the epoch, with the clock hour last found kept:
    // reads come many a second, and finding an hour takes a conversion to
    // local time.
    qint64 start = fromMs;
    const qint64 stop = toMs;
    while (start < stop) {
        // The bounds start at 0, so the first call with a time after the epoch computes an hour;
        // later calls reuse that hour while they stay inside it.
        if (start < FHourBegin || start >= FHourEnd) {
            FHourBegin = HourStart(QDateTime::fromMSecsSinceEpoch(start)).toMSecsSinceEpoch();
            FHourEnd = FHourBegin + 3'600'000;
        }
        // Example: 13:59:30 to 14:00:10 gives 30 s to the 13:00 hour, then a second pass gives 10
        // s to the 14:00 hour.
        const qint64 end = std::min(stop, FHourEnd);
        const double seconds = double(end - start) / 1000.0;
        for (TBurnerFigures* figures : {&FTotal, &FHours[FHourBegin]}) {
            figures->ObservedSeconds += seconds;
            if (burning)
                figures->BurnSeconds += seconds;
            if (screw)
                figures->ScrewSeconds += seconds;
        }
        start = end;
    }
}

void TBurnerStatistics::AddStart(const QDateTime& when) {
    ++FTotal.Starts;
    ++At(when).Starts;
}

void TBurnerStatistics::AddIgnition(const QDateTime& when, double seconds) {
    for (TBurnerFigures* figures : {&FTotal, &At(when)}) {
        ++figures->Ignitions;
        figures->IgnitionSeconds += seconds;
        figures->LongestIgnition = std::max(figures->LongestIgnition, seconds);
    }
}

void TBurnerStatistics::AddFailedStart(const QDateTime& when) {
    ++FTotal.FailedStarts;
    ++At(when).FailedStarts;
}

void TBurnerStatistics::AddFlameLost(const QDateTime& when) {
    ++FTotal.FlamesLost;
    ++At(when).FlamesLost;
}

void TBurnerStatistics::Clear() {
    FTotal = {};
    // The capacity and the cached hour bounds are kept.
    FHours.clear();
}

QList<THourFigures> TBurnerStatistics::Hours() const {
    QList<THourFigures> hours;
    for (const auto& [start, figures] : FHours)
        hours.append({QDateTime::fromMSecsSinceEpoch(start), figures});
    return hours;
}

TBurnerFigures TBurnerStatistics::HourOf(const QDateTime& when) const {
    const auto found = FHours.find(HourStart(when).toMSecsSinceEpoch());
    return found == FHours.end() ? TBurnerFigures{} : found->second;
}
