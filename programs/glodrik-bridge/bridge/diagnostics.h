#pragma once

#include <QtGlobal>

#include <chrono>
#include <deque>
#include <optional>

// The link's health as Home Assistant's diagnostic sensors tell it: the
// replies a second over the last kRateWindow, the time-outs and the bad
// replies (replies that answer no request) over the last hour, the age of
// the last reply, and how long the bridge has run.
class TDiagnostics {
public:
    using TClock = std::chrono::steady_clock;

    static constexpr std::chrono::seconds kRateWindow{10};
    static constexpr std::chrono::hours kHour{1};

    explicit TDiagnostics(TClock::time_point start) : FStart(start) {}

    // The link's counts since the start, given once a second; `lastReply`
    // is none before the first.
    void Tick(TClock::time_point now, quint64 replies, quint64 timeOuts, quint64 badReplies,
              std::optional<TClock::time_point> lastReply);

    double RepliesPerSecond() const;
    // Within the last hour, or since the start when that is shorter.
    quint64 TimeOutsLastHour() const;
    quint64 BadRepliesLastHour() const;
    // Seconds; none before the first reply.
    std::optional<double> LastReplyAge() const;
    double UptimeSeconds() const;

private:
    struct TSample {
        TClock::time_point At;
        quint64 Replies;
        quint64 TimeOuts;
        quint64 BadReplies;
    };
    // The oldest sample not older than `age` before the newest.
    const TSample& Since(TClock::duration age) const;
    // The growth of a count within the last hour, or since the start when
    // the samples cover less.
    quint64 LastHour(quint64 TSample::*count) const;

    TClock::time_point FStart;
    std::deque<TSample> FSamples; // the last hour's, oldest first
    std::optional<TClock::time_point> FLastReply;
};
