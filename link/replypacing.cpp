#include "replypacing.h"

void TReplyPacing::Begin(const QByteArray& frame) {
    FCode = frame.size() > 2 ? quint8(frame[2]) : 0;
    FTaken = 0;
}

void TReplyPacing::Completed() {
    FExpected[FCode] = quint16(qMin(FTaken, 0xFFFF));
}

std::chrono::microseconds TReplyPacing::RestDue(std::chrono::microseconds characterTime) const {
    const int expected = FExpected[FCode];
    if (FTaken == 0 || FTaken >= expected)
        return std::chrono::microseconds(0);
    // Half a character early: the wake itself takes time, and a last
    // character not yet in is still waited for on the line.
    return characterTime * (expected - FTaken) - characterTime / 2;
}
