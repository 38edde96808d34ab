#include "figuretopics.h"

#include "burnerstatistics.h"
#include "diagnostics.h"
#include "eventkinds.h"
#include "ownercounters.h"

namespace {

TFigure Count(const char* id, const char* name, int TBurnerFigures::*field) {
    return {{QString::fromUtf8(id),
             QString::fromUtf8(name),
             {},
             {},
             QStringLiteral("total_increasing")},
            [field](const TBurnerFigures& figures) -> std::optional<QString> {
                return QString::number(figures.*field);
            }};
}

TFigure Hours(const char* id, const char* name, double TBurnerFigures::*field) {
    return {{QString::fromUtf8(id), QString::fromUtf8(name), QStringLiteral("h"),
             QStringLiteral("duration"), QStringLiteral("total_increasing")},
            [field](const TBurnerFigures& figures) -> std::optional<QString> {
                return QString::number(figures.*field / 3600.0, 'f', 2);
            }};
}

TFigure Seconds(const char* id, const char* name,
                std::function<std::optional<double>(const TBurnerFigures&)> seconds) {
    return {{QString::fromUtf8(id), QString::fromUtf8(name), QStringLiteral("s"),
             QStringLiteral("duration"), QStringLiteral("measurement")},
            [seconds](const TBurnerFigures& figures) -> std::optional<QString> {
                const std::optional<double> value = seconds(figures);
                if (!value)
                    return std::nullopt;
                return QString::number(*value, 'f', 1);
            }};
}

} // namespace

QList<TFigure> BurnerFigures() {
    return {
        Count("starter", "Starter", &TBurnerFigures::Starts),
        Count("tandningar", "Tändningar", &TBurnerFigures::Ignitions),
        Count("misslyckade_starter", "Misslyckade starter", &TBurnerFigures::FailedStarts),
        Count("slocknade_lagor", "Slocknade lågor", &TBurnerFigures::FlamesLost),
        Seconds("tandtid_medel", "Medeltändtid",
                [](const TBurnerFigures& figures) { return figures.AverageIgnition(); }),
        Seconds("tandtid_langst", "Längsta tändtid",
                [](const TBurnerFigures& figures) -> std::optional<double> {
                    if (figures.Ignitions == 0)
                        return std::nullopt;
                    return figures.LongestIgnition;
                }),
        Hours("brinntid", "Brinntid", &TBurnerFigures::BurnSeconds),
        Hours("skruvtid", "Skruvtid", &TBurnerFigures::ScrewSeconds),
    };
}

namespace {

TOwnerFigure Total(const char* id, const char* name, const char* unit, const char* deviceClass,
                   int decimals, double TOwnerCounts::*field, double scale = 1.0) {
    return {{QString::fromUtf8(id), QString::fromUtf8(name), QString::fromUtf8(unit),
             QString::fromUtf8(deviceClass), QStringLiteral("total_increasing")},
            [field, decimals, scale](const TOwnerCounts& counts,
                                     const QDateTime&) -> std::optional<QString> {
                return QString::number(counts.*field * scale, 'f', decimals);
            }};
}

// A problem sensor of the owner's counts: "1" while `lit` says so; none
// while `lit` has nothing to tell.
TOwnerFigure Problem(const char* id, const char* name,
                     std::function<std::optional<bool>(const TOwnerCounts&)> lit) {
    TFigureTopic topic{
        QString::fromUtf8(id), QString::fromUtf8(name), {}, QStringLiteral("problem"), {}};
    topic.Component = QStringLiteral("binary_sensor");
    return {topic,
            [lit = std::move(lit)](const TOwnerCounts& counts,
                                   const QDateTime&) -> std::optional<QString> {
                const std::optional<bool> on = lit(counts);
                if (!on)
                    return std::nullopt;
                return *on ? QStringLiteral("1") : QStringLiteral("0");
            }};
}

} // namespace

QList<TOwnerFigure> OwnerFigures(const TBridgeConfig::TPellets& pellets) {
    QList<TOwnerFigure> figures{
        Total("brinntid_idag", "Brinntid i dag", "h", "duration", 2,
              &TOwnerCounts::TodayBurnSeconds, 1.0 / 3600.0),
        {{QStringLiteral("starter_idag"),
          QStringLiteral("Starter i dag"),
          {},
          {},
          QStringLiteral("total_increasing")},
         [](const TOwnerCounts& counts, const QDateTime&) -> std::optional<QString> {
             return QString::number(counts.TodayStarts);
         }},
    };
    if (pellets.ScrewKgPerHour <= 0)
        return figures;
    figures << Total("pellets_idag", "Pellets i dag", "kg", "weight", 2, &TOwnerCounts::TodayKg)
            << Total("pellets", "Pellets totalt", "kg", "weight", 2, &TOwnerCounts::PelletsKg)
            << Total("energi", "Energi totalt", "kWh", "energy", 2, &TOwnerCounts::EnergyKWh)
            << Total("sedan_sotning", "Bränt sedan sotning", "kg", "weight", 1,
                     &TOwnerCounts::SinceCleaningKg);
    TFigureTopic button{kCleanedButton, QString::fromUtf8("Sotad"), {}, {}, {}};
    button.Component = QStringLiteral("button");
    figures << TOwnerFigure{button, {}};
    if (const double limit = pellets.CleanAfterKg; limit > 0)
        figures << Problem("dags_att_sota", "Dags att sota",
                           [limit](const TOwnerCounts& counts) -> std::optional<bool> {
                               return counts.SinceCleaningKg >= limit;
                           });
    if (pellets.StoreMaxKg <= 0)
        return figures;
    // The store: told once the owner set it.
    TFigureTopic store{kStoreNumber,
                       QString::fromUtf8("Pellets i förrådet"),
                       QStringLiteral("kg"),
                       QStringLiteral("weight"),
                       {}};
    store.Component = QStringLiteral("number");
    store.Max = pellets.StoreMaxKg;
    figures << TOwnerFigure{
        store, [](const TOwnerCounts& counts, const QDateTime&) -> std::optional<QString> {
            if (!counts.StoreSet)
                return std::nullopt;
            return QString::number(counts.StoreKg, 'f', 1);
        }};
    figures << TOwnerFigure{
        {QStringLiteral("dagar_kvar"), QStringLiteral("Dagar kvar"), QStringLiteral("d"),
         QStringLiteral("duration"), QStringLiteral("measurement")},
        [](const TOwnerCounts& counts, const QDateTime& now) -> std::optional<QString> {
            const std::optional<double> days = StoreDaysLeft(counts, now);
            if (!days)
                return std::nullopt;
            return QString::number(*days, 'f', 1);
        }};
    // Told once the owner set the store.
    if (const double limit = pellets.StoreLowKg; limit > 0)
        figures << Problem("lite_pellets", "Lite pellets",
                           [limit](const TOwnerCounts& counts) -> std::optional<bool> {
                               if (!counts.StoreSet)
                                   return std::nullopt;
                               return counts.StoreKg < limit;
                           });
    return figures;
}

namespace {

TDiagnosticFigure Diagnostic(const char* id, const char* name, const char* unit,
                             const char* deviceClass, const char* stateClass,
                             std::function<std::optional<QString>(const TDiagnostics&)> value) {
    TFigureTopic topic{QString::fromUtf8(id), QString::fromUtf8(name), QString::fromUtf8(unit),
                       QString::fromUtf8(deviceClass), QString::fromUtf8(stateClass)};
    topic.EntityCategory = QStringLiteral("diagnostic");
    return {topic, std::move(value)};
}

} // namespace

QList<TDiagnosticFigure> DiagnosticFigures() {
    return {
        Diagnostic("svar_per_sekund", "Svar per sekund", "1/s", "", "measurement",
                   [](const TDiagnostics& d) -> std::optional<QString> {
                       return QString::number(d.RepliesPerSecond(), 'f', 1);
                   }),
        Diagnostic("uteblivna_svar", "Uteblivna svar senaste timmen", "", "", "measurement",
                   [](const TDiagnostics& d) -> std::optional<QString> {
                       return QString::number(d.TimeOutsLastHour());
                   }),
        Diagnostic("felaktiga_svar", "Felaktiga svar senaste timmen", "", "", "measurement",
                   [](const TDiagnostics& d) -> std::optional<QString> {
                       return QString::number(d.BadRepliesLastHour());
                   }),
        Diagnostic("senaste_svar", "Senaste svaret", "s", "duration", "measurement",
                   [](const TDiagnostics& d) -> std::optional<QString> {
                       const std::optional<double> age = d.LastReplyAge();
                       if (!age)
                           return std::nullopt;
                       return QString::number(*age, 'f', 0);
                   }),
        Diagnostic("bryggans_version", "Bryggans version", "", "", "",
                   [](const TDiagnostics&) -> std::optional<QString> {
                       return QStringLiteral(GLODRIK_BRIDGE_VERSION);
                   }),
        Diagnostic("bryggans_drifttid", "Bryggans drifttid", "s", "duration", "measurement",
                   [](const TDiagnostics& d) -> std::optional<QString> {
                       return QString::number(d.UptimeSeconds(), 'f', 0);
                   }),
    };
}

TFigureTopic CurrentAlarmTopic() {
    return {QStringLiteral("aktuellt_larm"), QStringLiteral("Aktuellt larm"), {}, {}, {}};
}

TFigureTopic HistoryDroppedTopic() {
    TFigureTopic topic{QStringLiteral("historik_tappade"),
                       QString::fromUtf8("Tappade historikvärden"),
                       {},
                       {},
                       QStringLiteral("total_increasing")};
    topic.EntityCategory = QStringLiteral("diagnostic");
    return topic;
}

TFigureTopic EventTopic() {
    TFigureTopic topic{QStringLiteral("handelse"), QString::fromUtf8("Händelse"), {}, {}, {}};
    topic.Component = QStringLiteral("event");
    topic.EventTypes = EventKinds::All();
    return topic;
}
