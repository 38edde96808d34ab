#include "eventkinds.h"

#include "eventhistory.h"

namespace {

struct TKind {
    TEventType Type;
    const char* TextStart; // UTF-8
    const char* Kind;
};

// The longer starts before the shorter of the same beginning.
const TKind kKinds[] = {
    {TEventType::Larm, "Larm aktivt vid anslutning: ", "alarm_lit"},
    {TEventType::Larm, "Larm upphört: ", "alarm_cleared"},
    {TEventType::Larm, "Larm: ", "alarm_lit"},
    {TEventType::Larm, "", "alarm_counter"},
    {TEventType::Brannare, "Start påbörjad", "start"},
    {TEventType::Brannare, "Start misslyckades", "failed_start"},
    {TEventType::Brannare, "Lågan slocknade", "flame_lost"},
    {TEventType::Brannare, "Låga efter", "ignition"},
    {TEventType::Brannare, "Varmstart", "ignition"},
    {TEventType::Brannare, "Brännaren stoppad", "stopped"},
    {TEventType::Forbindelse, "Förbindelsen bröts", "line_lost"},
    {TEventType::Forbindelse, "Styrningen tyst", "controller_silent"},
    {TEventType::Forbindelse, "Styrningen svarar igen", "controller_answers"},
    {TEventType::Forbindelse, "Ansluten till", "connected"},
    {TEventType::Forbindelse, "Frånkopplad", "disconnected"},
    {TEventType::Skrivning, "", "write"},
    {TEventType::Program, "", "program_update"},
};

} // namespace

namespace EventKinds {

QStringList All() {
    QStringList kinds;
    for (const TKind& kind : kKinds)
        if (!kinds.contains(QLatin1StringView(kind.Kind)))
            kinds << QString::fromLatin1(kind.Kind);
    kinds << QStringLiteral("other");
    return kinds;
}

QString Of(const TEvent& event) {
    for (const TKind& kind : kKinds)
        if (kind.Type == event.Type && event.Text.startsWith(QString::fromUtf8(kind.TextStart)))
            return QString::fromLatin1(kind.Kind);
    return QStringLiteral("other");
}

} // namespace EventKinds
