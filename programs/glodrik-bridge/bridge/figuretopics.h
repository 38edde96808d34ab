#pragma once

#include "bridgeconfig.h"
#include "discovery.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

struct TBurnerFigures;
struct TOwnerCounts;

// The burner's figures since the bridge started, published as states
// beside the controller's: starts, ignitions, failed starts, flames lost,
// the ignition times, and the hours of flame and of feed.
struct TFigure {
    TFigureTopic Topic;
    // The state of the figures; none while there is none (no ignition yet).
    std::function<std::optional<QString>(const TBurnerFigures&)> Value;
};

QList<TFigure> BurnerFigures();

// The owner's counts that [pellets] allows: the pellets burnt and their
// energy (totals for Home Assistant's energy dashboard), today's figures,
// the pellets since the last cleaning with the button that says it was
// done, and whether it is time to clean.
struct TOwnerFigure {
    TFigureTopic Topic;
    // The state now (`now`: local time); none while there is none, and
    // no function at all for a button.
    std::function<std::optional<QString>(const TOwnerCounts&, const QDateTime& now)> Value;
};

QList<TOwnerFigure> OwnerFigures(const TBridgeConfig::TPellets& pellets);

// The id of the button "Sotad" and of the number "Pellets i förrådet".
inline const QString kCleanedButton = QStringLiteral("sotad");
inline const QString kStoreNumber = QStringLiteral("forrad");

class TDiagnostics;

// The link's health and the bridge's own, in Home Assistant's diagnostic
// category.
struct TDiagnosticFigure {
    TFigureTopic Topic;
    std::function<std::optional<QString>(const TDiagnostics&)> Value;
};

QList<TDiagnosticFigure> DiagnosticFigures();

// "Aktuellt larm": the alarms lit, by caption, or "inget".
TFigureTopic CurrentAlarmTopic();
// The event history as an event entity, one event type per kind.
TFigureTopic EventTopic();
// The samples the time-series database never got (dropped from a full
// backlog, or refused), since the bridge started.
TFigureTopic HistoryDroppedTopic();
