#include "precisealarm.h"

#include <QSocketNotifier>

#include <cstdint>
#include <stdexcept>
#include <sys/timerfd.h>
#include <unistd.h>

TPreciseAlarm::TPreciseAlarm(QObject* parent) : QObject(parent) {
    FFd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (FFd < 0)
        throw std::runtime_error("cannot create a timer");
    FNotifier = std::make_unique<QSocketNotifier>(FFd, QSocketNotifier::Read);
    connect(FNotifier.get(), &QSocketNotifier::activated, this, [this] {
        std::uint64_t expirations = 0;
        // Nothing to read: the alarm was set anew or stopped meanwhile.
        if (::read(FFd, &expirations, sizeof expirations) == sizeof expirations) {
            FArmed = false;
            emit Ring();
        }
    });
}

TPreciseAlarm::~TPreciseAlarm() {
    FNotifier.reset();
    ::close(FFd);
}

void TPreciseAlarm::Start(std::chrono::microseconds after) {
    // Zero would disarm the timer: the shortest alarm is a microsecond.
    const auto us = std::max<std::int64_t>(after.count(), 1);
    itimerspec setting{};
    setting.it_value.tv_sec = time_t(us / 1000000);
    setting.it_value.tv_nsec = long(us % 1000000) * 1000;
    ::timerfd_settime(FFd, 0, &setting, nullptr);
    FArmed = true;
}

void TPreciseAlarm::Stop() {
    // An alarm that rang is disarmed already: no call for it.
    if (!FArmed)
        return;
    itimerspec setting{};
    ::timerfd_settime(FFd, 0, &setting, nullptr);
    FArmed = false;
}
