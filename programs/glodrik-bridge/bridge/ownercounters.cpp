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
           TodayStarts == other.TodayStarts && TodayKg == other.TodayKg &&
           StoreKg == other.StoreKg && StoreSet == other.StoreSet && DailyKg == other.DailyKg &&
           Since == other.Since;
}

void TOwnerCounters::Resume(const TOwnerCounts& counts) {
    FCounts = counts;
    FSeen = {};
}

void TOwnerCounters::SetStore(double kg) {
    FCounts.StoreKg = std::max(0.0, kg);
    FCounts.StoreSet = true;
}

void TOwnerCounters::Advance(const TBurnerFigures& sinceStart, const QDateTime& now) {
    const TBurnerFigures growth = Growth(sinceStart, FSeen);
    FSeen = sinceStart;
    const QDate today = now.date();
    if (!FCounts.Since.isValid())
        FCounts.Since = now.toUTC();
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
    if (FCounts.StoreSet)
        FCounts.StoreKg = std::max(0.0, FCounts.StoreKg - kg);
    FCounts.DailyKg[today] += kg;
    // The days of the window and none older (a clock set back keeps its
    // days in the future until the window reaches them).
    const QDate first = today.addDays(1 - kWindowDays);
    while (!FCounts.DailyKg.isEmpty() && FCounts.DailyKg.firstKey() < first)
        FCounts.DailyKg.erase(FCounts.DailyKg.begin());
}

std::optional<double> StoreDaysLeft(const TOwnerCounts& counts, const QDateTime& now) {
    if (!counts.StoreSet || !counts.Since.isValid())
        return std::nullopt;
    const QDate today = now.date();
    const QDate first = today.addDays(1 - TOwnerCounters::kWindowDays);
    double burnt = 0;
    for (auto day = counts.DailyKg.constBegin(); day != counts.DailyKg.constEnd(); ++day)
        if (day.key() >= first && day.key() <= today)
            burnt += day.value();
    const QDateTime windowStart =
        first.startOfDay(now.timeSpec() == Qt::UTC ? Qt::UTC : Qt::LocalTime);
    const QDateTime from = std::max(windowStart.toUTC(), counts.Since.toUTC());
    const double days = double(from.msecsTo(now.toUTC())) / 86'400'000.0;
    if (days < 1.0 / 24 || burnt <= 0)
        return std::nullopt;
    return counts.StoreKg / (burnt / days);
}
