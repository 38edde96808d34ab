/*
 * Turns each 8-bit read into history events by comparing it with the last value kept in an
 * optional. Reset empties that value, so the next read is a baseline again. One TReadTime per read
 * lets all of that read's events share a single clock reading.
 */
#include "alarmwatch.h"

namespace {

QString Caption(int bit) {
    return QString::fromUtf8(kAlarmCaptions[bit]);
}

} // namespace

void TAlarmWatch::Reset() {
    FRegister.reset();
    FCounter.reset();
}

const QDateTime& TAlarmWatch::TReadTime::operator()() {
    if (!FTime)
        FTime = FNow();
    return *FTime;
}

void TAlarmWatch::Add(TReadTime& when, const QString& text) {
    FHistory.Add(when(), TEventType::Larm, text);
}

void TAlarmWatch::Register(const TClock& now, int value) {
    TReadTime when(now);
    value &= 0xFF;
    if (!FRegister) {
        FRegister = value;
        for (int bit = 0; bit < 8; ++bit) {
            if (value & (1 << bit))
                Add(when, QString::fromUtf8("Larm aktivt vid anslutning: ") + Caption(bit));
        }
        return;
    }
    // The bits that differ from the last read. Example: last 0b0101 and now 0b0110 give 0b0011, so
    // bit 0 has ended and bit 1 has begun.
    const int changed = value ^ *FRegister;
    FRegister = value;
    for (int bit = 0; bit < 8; ++bit) {
        if (!(changed & (1 << bit)))
            continue;
        const bool set = value & (1 << bit);
        Add(when, QString::fromUtf8(set ? "Larm: " : "Larm upphört: ") + Caption(bit));
    }
}

void TAlarmWatch::Counter(const TClock& now, int value) {
    value &= 0xFF;
    // The baseline read and an unchanged count make no event; the value is stored in either case.
    if (FCounter && *FCounter != value) {
        TReadTime when(now);
        Add(when, QString::fromUtf8("%1 %2 → %3")
                      .arg(QString::fromUtf8(kAlarmCounterCaption))
                      .arg(*FCounter)
                      .arg(value));
    }
    FCounter = value;
}
