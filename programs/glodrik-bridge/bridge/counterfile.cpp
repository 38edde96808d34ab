/*
 * Converts the owner's counts to and from a flat JSON object carrying a format number, and reads
 * and writes the file through the whole-file helpers. FromJson checks each field in turn and
 * throws on the first one that is wrong, so a file yields all its counts or none. Counts must be
 * finite and not negative, and whole counts at most 2e9. The dates "today" and "since" may be
 * empty and then stay invalid. Load tells a missing file (nullopt) apart from a bad one (an
 * exception).
 */
#include "counterfile.h"

#include "safefile.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <stdexcept>

namespace {

// The size limit that Load hands to ReadWholeFile.
constexpr qint64 kMaxBytes = 64 * 1024;
// Written into every file and required on reading. A file of any other format is refused, as is
// one without the key, where toInt gives 0.
constexpr int kFormat = 1;

// A count of the file: a number, finite and not negative.
double Number(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1StringView(key));
    // A missing key gives an undefined value, which is not a double, so a missing count and one of
    // the wrong type are refused alike. NaN, infinities and negatives are refused too.
    if (!value.isDouble() || !std::isfinite(value.toDouble()) || value.toDouble() < 0)
        throw std::runtime_error(std::string("counter file: \"") + key +
                                 "\" is missing or not a count");
    return value.toDouble();
}

int Whole(const QJsonObject& object, const char* key) {
    const double value = Number(object, key);
    // A whole count must have no fraction and be at most 2e9, which keeps the cast to int in
    // range. For example, 3.0 gives 3, while 3.5 and 3e9 are refused.
    if (value != std::floor(value) || value > 2e9)
        throw std::runtime_error(std::string("counter file: \"") + key + "\" is not a whole count");
    return int(value);
}

} // namespace

namespace CounterFile {

QByteArray ToJson(const TOwnerCounts& counts) {
    const TBurnerFigures& burner = counts.Burner;
    // Every count is written each time. An invalid Today gives an empty string. Since is written
    // in UTC with milliseconds, or empty when it was never set.
    QJsonObject object{
        {QStringLiteral("format"), kFormat},
        {QStringLiteral("starts"), burner.Starts},
        {QStringLiteral("ignitions"), burner.Ignitions},
        {QStringLiteral("failed_starts"), burner.FailedStarts},
        {QStringLiteral("flames_lost"), burner.FlamesLost},
        {QStringLiteral("ignition_seconds"), burner.IgnitionSeconds},
        {QStringLiteral("longest_ignition_seconds"), burner.LongestIgnition},
        {QStringLiteral("observed_seconds"), burner.ObservedSeconds},
        {QStringLiteral("burn_seconds"), burner.BurnSeconds},
        {QStringLiteral("screw_seconds"), burner.ScrewSeconds},
        {QStringLiteral("pellets_kg"), counts.PelletsKg},
        {QStringLiteral("energy_kwh"), counts.EnergyKWh},
        {QStringLiteral("since_cleaning_kg"), counts.SinceCleaningKg},
        {QStringLiteral("today"), counts.Today.toString(Qt::ISODate)},
        {QStringLiteral("today_burn_seconds"), counts.TodayBurnSeconds},
        {QStringLiteral("today_starts"), counts.TodayStarts},
        {QStringLiteral("today_kg"), counts.TodayKg},
        {QStringLiteral("store_kg"), counts.StoreKg},
        {QStringLiteral("store_set"), counts.StoreSet},
        {QStringLiteral("since"),
         counts.Since.isValid() ? counts.Since.toUTC().toString(Qt::ISODateWithMs) : QString()},
    };
    // The kg of each day go in a nested object keyed by the day's ISO date.
    QJsonObject daily;
    for (auto day = counts.DailyKg.constBegin(); day != counts.DailyKg.constEnd(); ++day)
        daily.insert(day.key().toString(Qt::ISODate), day.value());
    object.insert(QStringLiteral("daily_kg"), daily);
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

TOwnerCounts FromJson(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw std::runtime_error("counter file: not a JSON object");
    const QJsonObject object = document.object();
    // Checked first, so a file of another format is refused before any of its counts are read.
    if (object.value(QStringLiteral("format")).toInt() != kFormat)
        throw std::runtime_error("counter file: unknown format");
    TOwnerCounts counts;
    TBurnerFigures& burner = counts.Burner;
    burner.Starts = Whole(object, "starts");
    burner.Ignitions = Whole(object, "ignitions");
    burner.FailedStarts = Whole(object, "failed_starts");
    burner.FlamesLost = Whole(object, "flames_lost");
    burner.IgnitionSeconds = Number(object, "ignition_seconds");
    burner.LongestIgnition = Number(object, "longest_ignition_seconds");
    burner.ObservedSeconds = Number(object, "observed_seconds");
    burner.BurnSeconds = Number(object, "burn_seconds");
    burner.ScrewSeconds = Number(object, "screw_seconds");
    counts.PelletsKg = Number(object, "pellets_kg");
    counts.EnergyKWh = Number(object, "energy_kwh");
    counts.SinceCleaningKg = Number(object, "since_cleaning_kg");
    const QString today = object.value(QStringLiteral("today")).toString();
    counts.Today = QDate::fromString(today, Qt::ISODate);
    // An empty or absent "today" is accepted and leaves an invalid date, which ToJson writes back
    // as empty. Only a string that is not a date is refused.
    if (!today.isEmpty() && !counts.Today.isValid())
        throw std::runtime_error("counter file: \"today\" is not a date");
    counts.TodayBurnSeconds = Number(object, "today_burn_seconds");
    counts.TodayStarts = Whole(object, "today_starts");
    counts.TodayKg = Number(object, "today_kg");
    counts.StoreKg = Number(object, "store_kg");
    const QJsonValue storeSet = object.value(QStringLiteral("store_set"));
    // Unlike the dates, store_set may not be missing: it must be a JSON true or false.
    if (!storeSet.isBool())
        throw std::runtime_error("counter file: \"store_set\" is missing or not true or false");
    counts.StoreSet = storeSet.toBool();
    const QString since = object.value(QStringLiteral("since")).toString();
    counts.Since = QDateTime::fromString(since, Qt::ISODateWithMs);
    // The same rule as "today": an empty time stays invalid, and an unreadable one is refused.
    if (!since.isEmpty() && !counts.Since.isValid())
        throw std::runtime_error("counter file: \"since\" is not a time");
    const QJsonValue daily = object.value(QStringLiteral("daily_kg"));
    // The object must be there, though it may be empty. An empty one leaves DailyKg empty.
    if (!daily.isObject())
        throw std::runtime_error("counter file: \"daily_kg\" is missing");
    const QJsonObject days = daily.toObject();
    for (auto day = days.constBegin(); day != days.constEnd(); ++day) {
        const QDate date = QDate::fromString(day.key(), Qt::ISODate);
        if (!date.isValid())
            throw std::runtime_error("counter file: a day of \"daily_kg\" is not a date");
        // The value is looked up again by its key through Number. The key has already parsed as an
        // ISO date, so it is plain digits and dashes, and the Latin-1 conversion keeps it whole.
        counts.DailyKg.insert(date, Number(days, day.key().toLatin1().constData()));
    }
    return counts;
}

std::optional<TOwnerCounts> Load(const QString& path) {
    if (!QFileInfo::exists(path))
        return std::nullopt;
    // A file that exists but cannot be read throws with a message naming the path. A file that is
    // read but is not a counter file throws from FromJson.
    return FromJson(ReadWholeFile(path, kMaxBytes, QStringLiteral("Cannot read file ") + path));
}

void Save(const QString& path, const TOwnerCounts& counts) {
    SaveWholeFile(path, ToJson(counts));
}

} // namespace CounterFile
