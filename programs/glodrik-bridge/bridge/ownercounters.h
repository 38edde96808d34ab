#pragma once

#include "burnerstatistics.h"

#include <QDate>
#include <QDateTime>
#include <QMap>

#include <optional>

// What the owner counts over the burner's life, beyond one run of the
// bridge: the burner's figures, the pellets burnt and their energy, the
// pellets since the last cleaning, and today's figures.
struct TOwnerCounts {
    TBurnerFigures Burner;
    double PelletsKg = 0;
    double EnergyKWh = 0;
    double SinceCleaningKg = 0;
    // Today's figures; they begin again at local midnight.
    QDate Today;
    double TodayBurnSeconds = 0;
    int TodayStarts = 0;
    double TodayKg = 0;
    // The pellet store as the owner last set it, less what was burnt since.
    double StoreKg = 0;
    bool StoreSet = false;
    // The pellets burnt on each of the last days, today's included.
    QMap<QDate, double> DailyKg;
    // When the counts began (UTC): the days before tell nothing.
    QDateTime Since;

    bool operator==(const TOwnerCounts& other) const;
};

// Adds what the burner did to the counts. The bridge's statistics count
// from its start; each call takes the growth since the last one, so that
// counts loaded from a former run go on from where they were. The pellets
// are the screw's run time at the capacity, their energy the pellets at the
// energy content: both as configured when the time was run.
class TOwnerCounters {
public:
    TOwnerCounters(double screwKgPerHour, double kwhPerKg)
        : FScrewKgPerHour(screwKgPerHour), FKwhPerKg(kwhPerKg) {}

    // The counts go on from `counts` (a former run's); the statistics
    // given next count from 0.
    void Resume(const TOwnerCounts& counts);
    // `sinceStart`: the bridge's statistics now; `now`: the local time. A
    // new date begins today's figures again at 0.
    void Advance(const TBurnerFigures& sinceStart, const QDateTime& now);
    // The burner was cleaned: the pellets since the cleaning begin at 0.
    void Cleaned() { FCounts.SinceCleaningKg = 0; }
    // The owner filled the store, or weighed what is left.
    void SetStore(double kg);

    // The days of the last kWindowDays kept in DailyKg.
    static constexpr int kWindowDays = 7;

    const TOwnerCounts& Counts() const { return FCounts; }

private:
    double FScrewKgPerHour;
    double FKwhPerKg;
    TOwnerCounts FCounts;
    TBurnerFigures FSeen; // the statistics at the last call
};

// How many days the store lasts at the mean burn of the last seven days
// (or of the time since the counts began, if shorter); none without a store
// set, with less than an hour counted, or with nothing burnt.
std::optional<double> StoreDaysLeft(const TOwnerCounts& counts, const QDateTime& now);
