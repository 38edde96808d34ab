#pragma once

#include <chrono>

// The one rule of a silent controller, for the window and the bridge: it is
// silent once no reply has come for `Limit` since the link was last known
// alive, that is since it went on (the line opened) or since the last reply.
// The window shows it (TSilenceWatch); the bridge publishes it and reads
// every point again when the controller answers again.
class TSilence {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::chrono::milliseconds kLimit{3000};
    std::chrono::milliseconds Limit = kLimit;

    // The link went on, or the line opened: alive from `now`.
    void Start(Clock::time_point now) { FAliveSince = now; }
    // A reply came at `at`.
    void Heard(Clock::time_point at) { FAliveSince = at; }

    Clock::time_point AliveSince() const { return FAliveSince; }
    // How long nothing has been heard at `now`.
    Clock::duration Quiet(Clock::time_point now) const { return now - FAliveSince; }
    bool Silent(Clock::time_point now) const { return Quiet(now) >= Limit; }

private:
    Clock::time_point FAliveSince;
};
