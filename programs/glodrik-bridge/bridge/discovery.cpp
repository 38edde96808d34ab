#include "discovery.h"

#include "bridgeconfig.h"
#include "parameterkeys.h"
#include "tzuio.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QByteArray Json(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The step of a number as its box shows it: hundredths for a scaled value.
double Step(const TTopic& topic) {
    return topic.Point->Scale != 1.0 ? 0.01 : 1;
}

} // namespace

QString BridgeBase(const TBridgeConfig& config) {
    return config.Mqtt.TopicPrefix + u'/' + config.Mqtt.Name;
}

QList<QPair<QString, QByteArray>> DiscoveryMessages(const TBridgeConfig& config,
                                                    const QList<TTopic>& topics,
                                                    const QList<TFigureTopic>& figures,
                                                    const QString& version) {
    const QString name = config.Mqtt.Name;
    const QString base = BridgeBase(config);
    QJsonObject device{{QStringLiteral("identifiers"), QJsonArray{name}},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("model"), QStringLiteral("Kolvo")}};
    if (!version.isEmpty())
        device.insert(QStringLiteral("sw_version"), version);
    const auto configTopic = [&config, &name](const char* component, const QString& id) {
        return config.Mqtt.DiscoveryPrefix + u'/' + QLatin1String(component) + u'/' + name + u'/' +
               id + QStringLiteral("/config");
    };
    // The entity's id is suggested whole, with the domain the component
    // gives it ("sensor.panna_temperatur"); Home Assistant no longer takes
    // the id without its domain.
    const auto common = [&](const char* component, const QString& id, const QString& title) {
        return QJsonObject{
            {QStringLiteral("name"), title},
            {QStringLiteral("unique_id"), name + u'_' + id},
            {QStringLiteral("default_entity_id"),
             QLatin1String(component) + u'.' + name + u'_' + id},
            {QStringLiteral("state_topic"), base + QStringLiteral("/state/") + id},
            {QStringLiteral("availability_topic"), base + QStringLiteral("/availability")},
            {QStringLiteral("device"), device}};
    };

    QList<QPair<QString, QByteArray>> messages;
    for (const TTopic& topic : topics) {
        const TWriteBound* bound = topic.MayBeWritten()
                                       ? config.WriteBound(QString::fromUtf8(topic.Parameter->Key))
                                       : nullptr;
        const bool bit = topic.Kind == TTopic::TKind::Bit || topic.Kind == TTopic::TKind::Alarm;
        QJsonObject entity = common(bit     ? "binary_sensor"
                                    : bound ? "number"
                                            : "sensor",
                                    topic.Id, topic.Name);
        if (bit) {
            entity.insert(QStringLiteral("payload_on"), QStringLiteral("1"));
            entity.insert(QStringLiteral("payload_off"), QStringLiteral("0"));
            if (!topic.DeviceClass.isEmpty())
                entity.insert(QStringLiteral("device_class"), topic.DeviceClass);
            messages.append({configTopic("binary_sensor", topic.Id), Json(entity)});
            continue;
        }
        // The controller's program version is the device's, not a reading.
        if (topic.Kind == TTopic::TKind::Text)
            entity.insert(QStringLiteral("entity_category"), QStringLiteral("diagnostic"));
        if (topic.Kind == TTopic::TKind::Value) {
            if (!topic.Unit.isEmpty())
                entity.insert(QStringLiteral("unit_of_measurement"), topic.Unit);
            if (!topic.DeviceClass.isEmpty())
                entity.insert(QStringLiteral("device_class"), topic.DeviceClass);
        }
        if (bound) {
            entity.insert(QStringLiteral("command_topic"),
                          base + QStringLiteral("/set/") + topic.Id);
            entity.insert(QStringLiteral("min"), bound->Min);
            entity.insert(QStringLiteral("max"), bound->Max);
            entity.insert(QStringLiteral("step"), Step(topic));
            entity.insert(QStringLiteral("mode"), QStringLiteral("box"));
            messages.append({configTopic("number", topic.Id), Json(entity)});
            messages.append({configTopic("sensor", topic.Id), QByteArray()});
            continue;
        }
        if (topic.Kind == TTopic::TKind::Value) {
            // The operating time only grows (unless set back on purpose).
            const bool counter = topic.Parameter && topic.Parameter->Counter;
            entity.insert(QStringLiteral("state_class"), counter
                                                             ? QStringLiteral("total_increasing")
                                                             : QStringLiteral("measurement"));
        }
        messages.append({configTopic("sensor", topic.Id), Json(entity)});
        if (topic.Parameter)
            messages.append({configTopic("number", topic.Id), QByteArray()});
    }
    for (const TFigureTopic& figure : figures) {
        const QByteArray component = figure.Component.toLatin1();
        QJsonObject entity = common(component.constData(), figure.Id, figure.Name);
        if (figure.Component == u"button") {
            entity.remove(QStringLiteral("state_topic"));
            entity.insert(QStringLiteral("command_topic"),
                          base + QStringLiteral("/set/") + figure.Id);
            entity.insert(QStringLiteral("payload_press"), QStringLiteral("PRESS"));
            messages.append({configTopic("button", figure.Id), Json(entity)});
            continue;
        }
        if (figure.Component == u"number") {
            entity.insert(QStringLiteral("command_topic"),
                          base + QStringLiteral("/set/") + figure.Id);
            entity.insert(QStringLiteral("min"), 0);
            entity.insert(QStringLiteral("max"), figure.Max);
            entity.insert(QStringLiteral("step"), 1);
            entity.insert(QStringLiteral("mode"), QStringLiteral("box"));
            entity.insert(QStringLiteral("unit_of_measurement"), figure.Unit);
            if (!figure.DeviceClass.isEmpty())
                entity.insert(QStringLiteral("device_class"), figure.DeviceClass);
            messages.append({configTopic("number", figure.Id), Json(entity)});
            continue;
        }
        if (figure.Component == u"event") {
            entity.insert(QStringLiteral("event_types"),
                          QJsonArray::fromStringList(figure.EventTypes));
            messages.append({configTopic("event", figure.Id), Json(entity)});
            continue;
        }
        if (figure.Component == u"binary_sensor") {
            entity.insert(QStringLiteral("payload_on"), QStringLiteral("1"));
            entity.insert(QStringLiteral("payload_off"), QStringLiteral("0"));
            if (!figure.DeviceClass.isEmpty())
                entity.insert(QStringLiteral("device_class"), figure.DeviceClass);
            messages.append({configTopic("binary_sensor", figure.Id), Json(entity)});
            continue;
        }
        if (!figure.Unit.isEmpty())
            entity.insert(QStringLiteral("unit_of_measurement"), figure.Unit);
        if (!figure.DeviceClass.isEmpty())
            entity.insert(QStringLiteral("device_class"), figure.DeviceClass);
        if (!figure.StateClass.isEmpty())
            entity.insert(QStringLiteral("state_class"), figure.StateClass);
        if (!figure.EntityCategory.isEmpty())
            entity.insert(QStringLiteral("entity_category"), figure.EntityCategory);
        messages.append({configTopic("sensor", figure.Id), Json(entity)});
    }
    return messages;
}
