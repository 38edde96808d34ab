#pragma once

#include "topictable.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

struct TBridgeConfig;

// A figure of the burner's statistics, or a state of the bridge itself,
// published as a sensor.
struct TFigureTopic {
    QString Id;
    QString Name;
    QString Unit;
    QString DeviceClass;
    // Empty for a text.
    QString StateClass;
    // "diagnostic" for the bridge's own state; empty for the burner's.
    QString EntityCategory = {};
    // "sensor"; "binary_sensor" for a state of 0 and 1; "button" for a
    // command without a state, pressed on "<prefix>/<name>/set/<id>";
    // "number" for a value set there, from 0 to Max in steps of 1; "event"
    // for events of EventTypes, told on the state topic, not retained.
    QString Component = QStringLiteral("sensor");
    double Max = 0;
    QStringList EventTypes = {};
};

// Home Assistant's discovery: one retained config message per topic under
// "<discovery prefix>/<component>/<name>/<id>/config", all of one device
// (identifiers [<name>], model "Kolvo", the controller's version). A value
// is a sensor, a bit a binary_sensor (an alarm of class "problem"), and a
// parameter that [write] allows a number whose commands go to
// "<prefix>/<name>/set/<id>". A parameter's other component gets an empty
// message, so a number no longer allowed disappears (and the other way).
QList<QPair<QString, QByteArray>> DiscoveryMessages(const TBridgeConfig& config,
                                                    const QList<TTopic>& topics,
                                                    const QList<TFigureTopic>& figures,
                                                    const QString& version);

// "<prefix>/<name>": the start of every topic of the burner.
QString BridgeBase(const TBridgeConfig& config);
