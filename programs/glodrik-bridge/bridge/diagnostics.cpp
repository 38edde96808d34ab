#include "diagnostics.h"

void TDiagnostics::Tick(TClock::time_point now, quint64 replies, quint64 timeOuts,
                        quint64 badReplies, std::optional<TClock::time_point> lastReply) {
    FSamples.push_back({now, replies, timeOuts, badReplies});
    // One sample older than the hour stays, as the hour's start.
    while (FSamples.size() > 2 && now - FSamples[1].At >= kHour)
        FSamples.pop_front();
    FLastReply = lastReply;
}

const TDiagnostics::TSample& TDiagnostics::Since(TClock::duration age) const {
    const TClock::time_point from = FSamples.back().At - age;
    for (const TSample& sample : FSamples)
        if (sample.At >= from)
            return sample;
    return FSamples.back();
}

double TDiagnostics::RepliesPerSecond() const {
    if (FSamples.size() < 2)
        return 0;
    const TSample& first = Since(kRateWindow);
    const TSample& last = FSamples.back();
    const double seconds = std::chrono::duration<double>(last.At - first.At).count();
    return seconds > 0 ? double(last.Replies - first.Replies) / seconds : 0;
}

quint64 TDiagnostics::LastHour(quint64 TSample::*count) const {
    if (FSamples.empty())
        return 0;
    const TSample& first = FSamples.front();
    const TSample& last = FSamples.back();
    // The counts are since the start: within the first hour, all of it.
    return last.At - first.At < kHour ? last.*count : last.*count - first.*count;
}

quint64 TDiagnostics::TimeOutsLastHour() const {
    return LastHour(&TSample::TimeOuts);
}

quint64 TDiagnostics::BadRepliesLastHour() const {
    return LastHour(&TSample::BadReplies);
}

std::optional<double> TDiagnostics::LastReplyAge() const {
    if (!FLastReply || FSamples.empty())
        return std::nullopt;
    return std::chrono::duration<double>(FSamples.back().At - *FLastReply).count();
}

double TDiagnostics::UptimeSeconds() const {
    if (FSamples.empty())
        return 0;
    return std::chrono::duration<double>(FSamples.back().At - FStart).count();
}
