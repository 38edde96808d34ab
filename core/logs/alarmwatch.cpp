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

void TAlarmWatch::Add(const QDateTime& when, const QString& text) {
    FHistory.Add(when, TEventType::Larm, text);
}

void TAlarmWatch::Register(const QDateTime& when, int value) {
    value &= 0xFF;
    if (!FRegister) {
        FRegister = value;
        for (int bit = 0; bit < 8; ++bit) {
            if (value & (1 << bit))
                Add(when, QString::fromUtf8("Larm aktivt vid anslutning: ") + Caption(bit));
        }
        return;
    }
    const int changed = value ^ *FRegister;
    FRegister = value;
    for (int bit = 0; bit < 8; ++bit) {
        if (!(changed & (1 << bit)))
            continue;
        const bool set = value & (1 << bit);
        Add(when, QString::fromUtf8(set ? "Larm: " : "Larm upphört: ") + Caption(bit));
    }
}

void TAlarmWatch::Counter(const QDateTime& when, int value) {
    value &= 0xFF;
    if (FCounter && *FCounter != value) {
        Add(when, QString::fromUtf8("%1 %2 → %3")
                      .arg(QString::fromUtf8(kAlarmCounterCaption))
                      .arg(*FCounter)
                      .arg(value));
    }
    FCounter = value;
}
