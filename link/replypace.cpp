#include "replypace.h"

#include <algorithm>

void TReplyPace::Note(const QByteArray& frame, int chars) {
    FLengths.insert(Kind(frame), chars);
}

std::chrono::microseconds TReplyPace::Rest(const QByteArray& frame, int received,
                                           std::chrono::microseconds charTime) const {
    const int still = FLengths.value(Kind(frame), 0) - received;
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
