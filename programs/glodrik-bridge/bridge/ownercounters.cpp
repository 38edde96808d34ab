#include "ownercounters.h"

#include <algorithm>
#include <tuple>

namespace {

constexpr double kSecondsPerHour = 3600.0;

// What grew from `before` to `now`; the longest ignition is the longer one.
TBurnerFigures Growth(const TBurnerFigures& now, const TBurnerFigures& before) {
    TBurnerFigures growth;
    growth.Starts = now.Starts - before.Starts;
    growth.Ignitions = now.Ignitions - before.Ignitions;
    growth.FailedStarts = now.FailedStarts - before.FailedStarts;
    growth.FlamesLost = now.FlamesLost - before.FlamesLost;
    growth.IgnitionSeconds = now.IgnitionSeconds - before.IgnitionSeconds;
    growth.LongestIgnition = now.LongestIgnition;
    growth.ObservedSeconds = now.ObservedSeconds - before.ObservedSeconds;
    growth.BurnSeconds = now.BurnSeconds - before.BurnSeconds;
    growth.ScrewSeconds = now.ScrewSeconds - before.ScrewSeconds;
    return growth;
}

} // namespace

bool TOwnerCounts::operator==(const TOwnerCounts& other) const {
    const auto burner = [](const TBurnerFigures& f) {
        return std::tuple(f.Starts, f.Ignitions, f.FailedStarts, f.FlamesLost, f.IgnitionSeconds,
                          f.LongestIgnition, f.ObservedSeconds, f.BurnSeconds, f.ScrewSeconds);
    };
    return burner(Burner) == burner(other.Burner) && PelletsKg == other.PelletsKg &&
           EnergyKWh == other.EnergyKWh && SinceCleaningKg == other.SinceCleaningKg &&
           Today == other.Today && TodayBurnSeconds == other.TodayBurnSeconds &&
           TodayStarts == other.TodayStarts && TodayKg == other.TodayKg;
}

void TOwnerCounters::Resume(const TOwnerCounts& counts) {
    FCounts = counts;
    FSeen = {};
}

void TOwnerCounters::Advance(const TBurnerFigures& sinceStart, const QDate& today) {
    const TBurnerFigures growth = Growth(sinceStart, FSeen);
    FSeen = sinceStart;
    if (FCounts.Today != today) {
        FCounts.Today = today;
        FCounts.TodayBurnSeconds = 0;
        FCounts.TodayStarts = 0;
        FCounts.TodayKg = 0;
    }
    FCounts.Burner += growth;
    const double kg = std::max(0.0, growth.ScrewSeconds) / kSecondsPerHour * FScrewKgPerHour;
    FCounts.PelletsKg += kg;
    FCounts.EnergyKWh += kg * FKwhPerKg;
    FCounts.SinceCleaningKg += kg;
    FCounts.TodayBurnSeconds += std::max(0.0, growth.BurnSeconds);
    FCounts.TodayStarts += std::max(0, growth.Starts);
    FCounts.TodayKg += kg;
}
