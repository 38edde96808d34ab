#include "figuretopics.h"

#include "burnerstatistics.h"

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
