#pragma once

#include "discovery.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

struct TBurnerFigures;

// The burner's figures since the bridge started, published as states
// beside the controller's: starts, ignitions, failed starts, flames lost,
// the ignition times, and the hours of flame and of feed.
struct TFigure {
    TFigureTopic Topic;
    // The state of the figures; none while there is none (no ignition yet).
    std::function<std::optional<QString>(const TBurnerFigures&)> Value;
};

QList<TFigure> BurnerFigures();
