/*
 * Stamps each pushed byte with its due time, a character time after the byte before, and hands the
 * due bytes out in order.
 */
#include "pacedqueue.h"

#include <algorithm>

PacedQueue::PacedQueue(double charTime, bool transmitFirst)
    : FCharTime(std::max(0.0, charTime)), FTransmitFirst(transmitFirst) {}

void PacedQueue::Push(QByteArrayView bytes, double now) {
    for (char c : bytes) {
        // Char time 0.5 ms, queue idle, now 1.0: transmitFirst gives 1.0005, 1.0010; without it
        // 1.0, 1.0005.
        const double due = FTransmitFirst ? std::max(now, FLastDue) + FCharTime
                                          : std::max(now, FLastDue + FCharTime);
        FItems.push_back({due, c});
        FLastDue = due;
    }
}

QByteArray PacedQueue::TakeDue(double now) {
    QByteArray due;
    while (!FItems.empty() && FItems.front().due <= now) {
        due.append(FItems.front().byte);
        FItems.pop_front();
    }
    return due;
}

std::optional<double> PacedQueue::NextDue() const {
    if (FItems.empty())
        return std::nullopt;
    return FItems.front().due;
}

void PacedQueue::Clear() {
    FItems.clear();
    // So the next push counts from now again.
    FLastDue = -1e300;
}
