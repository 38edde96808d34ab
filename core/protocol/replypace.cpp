#include "replypace.h"

#include <algorithm>

void TReplyPace::Note(const QByteArray& frame, int chars, std::chrono::microseconds took) {
    FLast.insert(Kind(frame), {chars, took});
}

std::chrono::microseconds TReplyPace::Rest(const QByteArray& frame, int received,
                                           std::chrono::microseconds charTime) const {
    const auto last = FLast.constFind(Kind(frame));
    return Until(last == FLast.constEnd() ? 0 : last->Chars - received, charTime);
}

std::chrono::microseconds TReplyPace::RestAfterSending(const QByteArray& frame,
                                                       std::chrono::microseconds charTime) const {
    const auto last = FLast.constFind(Kind(frame));
    if (last == FLast.constEnd())
        return std::chrono::microseconds(0);
    const auto rest = last->Took - charTime;
    // Shorter than two characters: it would save no wake-up.
    if (rest < 2 * charTime)
        return std::chrono::microseconds(0);
    return std::min(kLongestRest, rest);
}

std::chrono::microseconds TReplyPace::Until(int still, std::chrono::microseconds charTime) {
    // Sleeping until the last character saves a wake-up for each of the
    // others; for fewer than two of them the sleep saves nothing.
    if (still < 3)
        return std::chrono::microseconds(0);
    return std::min(kLongestRest, charTime * (still - 1));
}

std::chrono::microseconds CharacterTime(int baud, int dataBits, bool parity, int stopBits) {
    const int bits = 1 + dataBits + (parity ? 1 : 0) + stopBits;
    return std::chrono::microseconds(bits * 1'000'000LL / std::max(1, baud));
}
