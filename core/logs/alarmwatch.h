#pragma once

#include "eventhistory.h"

#include <QDateTime>

#include <functional>
#include <optional>

// The captions beside the lamps of the alarm register "LarmRegister" in the
// window, in bit order (bit 0 first), as the technician knows the alarms.
// UTF-8. The two unused bits carry the window's two spellings.
inline constexpr const char* kAlarmCaptions[8] = {
    "Förregling",    "Uraskning",   "Pellets Slut", "IngenLågaDet.",
    "Maxtemperatur", "Rökdetektor", "Ej definerat", "Ej definierat",
};
// The caption of the alarm counter "LarmCounter".
inline constexpr const char* kAlarmCounterCaption = "Larmräknare";

// Turns reads of the alarm register and the alarm counter into events. The
// first read of each after a connect is the baseline: alarms already lit
// then are reported once each ("Larm aktivt vid anslutning: <caption>"), the
// counter not at all. A silence keeps the baseline: what differs when the
// controller answers again did change meanwhile.
//
// A read asks the clock for its time only when it makes an event, once for
// all of them: the registers are read many times a second and seldom change,
// and the local time costs a look at the system's time zone each time.
class TAlarmWatch {
public:
    using TClock = std::function<QDateTime()>;

    explicit TAlarmWatch(TEventHistory& history) : FHistory(history) {}

    // The next reads are a baseline again.
    void Reset();
    void Register(const TClock& now, int value);
    void Counter(const TClock& now, int value);

private:
    // The time of a read's events: the clock's, asked once a read.
    class TReadTime {
    public:
        explicit TReadTime(const TClock& now) : FNow(now) {}
        const QDateTime& operator()();

    private:
        const TClock& FNow;
        std::optional<QDateTime> FTime;
    };

    void Add(TReadTime& when, const QString& text);

    TEventHistory& FHistory;
    std::optional<int> FRegister;
    std::optional<int> FCounter;
};
