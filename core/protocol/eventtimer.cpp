#include "eventtimer.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <atomic>
#include <chrono>

namespace {

QMutex clockLock;
TMillisecondClock injectedClock;
// Whether a clock is injected: the real clock, asked for at every pass of
// a reply wait, then needs no lock.
std::atomic<bool> clockInjected{false};

std::uint32_t SystemMilliseconds() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

} // namespace

void SetMillisecondClock(TMillisecondClock clock) {
    QMutexLocker locker(&clockLock);
    clockInjected = bool(clock);
    injectedClock = std::move(clock);
}

std::uint32_t MillisecondClock() {
    if (!clockInjected.load(std::memory_order_acquire))
        return SystemMilliseconds();
    TMillisecondClock clock;
    {
        QMutexLocker locker(&clockLock);
        clock = injectedClock;
    }
    return clock ? clock() : SystemMilliseconds();
}

std::int32_t CurrentTick() {
    return static_cast<std::int32_t>(MillisecondClock() / std::uint32_t(kMillisecondsPerTick));
}

void NewTimerSecs(EventTimer& timer, std::int32_t seconds) {
    const std::uint32_t now = MillisecondClock();
    const std::int32_t ticks = static_cast<std::int32_t>(std::int64_t(seconds) * 1675 / 92);
    timer.StartMs = now;
    timer.StartTicks = static_cast<std::int32_t>(now / std::uint32_t(kMillisecondsPerTick));
    timer.ExpireTicks = static_cast<std::int32_t>(std::uint32_t(timer.StartTicks) + ticks);
}

namespace {

// The elapsed time, counted from the start's own tick boundary, at which the
// timer runs out, and that count now. Measured on the elapsed time, which
// the clock's wrap does not disturb.
struct TTimerPhase {
    std::int64_t Now;
    std::int64_t Expiry;
};

TTimerPhase PhaseOf(const EventTimer& timer) {
    const std::uint32_t elapsed = MillisecondClock() - timer.StartMs;
    const std::int64_t phase = timer.StartMs % std::uint32_t(kMillisecondsPerTick);
    const auto ticks = static_cast<std::int32_t>(std::uint32_t(timer.ExpireTicks) -
                                                 std::uint32_t(timer.StartTicks));
    return {phase + elapsed, (std::int64_t(ticks) + 1) * kMillisecondsPerTick};
}

} // namespace

bool TimerExpired(const EventTimer& timer) {
    // The same answer as comparing the current tick with the expiry tick.
    const TTimerPhase phase = PhaseOf(timer);
    return phase.Now >= phase.Expiry;
}

std::int32_t MsUntilExpired(const EventTimer& timer) {
    const TTimerPhase phase = PhaseOf(timer);
    return static_cast<std::int32_t>(std::max<std::int64_t>(0, phase.Expiry - phase.Now));
}
