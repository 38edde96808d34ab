#pragma once

#include <QString>
#include <QStringList>

struct TEvent;

// The event history's events as Home Assistant's event entity takes them:
// one event type per kind of event ("alarm_lit", "failed_start", ...), told
// by the event's type and the start of its text (the texts are the event
// page's own).
namespace EventKinds {

// Every kind, in the order the discovery lists them.
QStringList All();
// The kind of an event; "other" for one of no kind listed.
QString Of(const TEvent& event);

} // namespace EventKinds
