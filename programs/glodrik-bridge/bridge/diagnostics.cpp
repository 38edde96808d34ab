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

quint64 TDiagnostics::TimeOutsLastHour() const {
    if (FSamples.empty())
        return 0;
    return FSamples.back().TimeOuts - FSamples.front().TimeOuts +
           (FSamples.back().At - FSamples.front().At < kHour ? FSamples.front().TimeOuts : 0);
}

quint64 TDiagnostics::BadRepliesLastHour() const {
    if (FSamples.empty())
        return 0;
    return FSamples.back().BadReplies - FSamples.front().BadReplies +
           (FSamples.back().At - FSamples.front().At < kHour ? FSamples.front().BadReplies : 0);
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
