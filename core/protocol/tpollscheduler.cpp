/*
 * Chooses the poll's next request from the point list and settles it once it is answered. Next
 * locks the list and tries Pending, then Scanned. Both search around the list from ScanIndex and
 * move the cursor just past the point they pick, so points take turns. Done clears a read-once
 * flag, or clears a write flag only while the point's frame is still the one sent, and then raises
 * OnWriteAnswered.
 */
#include "tpollscheduler.h"

#include "frames.h"
#include "tzuiolist.h"

namespace {

// (index + steps) mod n for a cursor that may be past the end of a shrunk list.
std::int32_t Position(std::int32_t index, qsizetype steps, qsizetype n) {
    // The double modulo brings any cursor into 0..n-1: index 7 on a list of 5 starts at 2, and 4
    // steps on gives 1. It is only called from loops over a non-empty list, so n is above zero.
    const qsizetype start = ((qsizetype(index) % n) + n) % n;
    return std::int32_t((start + steps) % n);
}

} // namespace

std::optional<TPollRequest> TPollScheduler::Pending(const QList<TZuIO*>& items) {
    const qsizetype n = items.size();
    for (qsizetype i = 0; i < n; ++i) {
        TZuIO* point = items.at(Position(ScanIndex, i, n));
        // On the same point, a read-once request is served before a write.
        if (point->UpdateRequest) {
            ScanIndex = Position(ScanIndex, i + 1, n);
            return TPollRequest{point, ReadFrame(point->MsgCode()), TPollRequest::TKind::ReadOnce};
        }
        if (point->WriteRequest) {
            ScanIndex = Position(ScanIndex, i + 1, n);
            return TPollRequest{point, point->WriteMsg, TPollRequest::TKind::Write};
        }
    }
    return std::nullopt;
}

std::optional<TPollRequest> TPollScheduler::Scanned(const QList<TZuIO*>& items) {
    const qsizetype n = items.size();
    for (qsizetype i = 0; i < n; ++i) {
        TZuIO* point = items.at(Position(ScanIndex, i, n));
        if (!point->AutoScan)
            continue;
        ScanIndex = Position(ScanIndex, i + 1, n);
        return TPollRequest{point, ReadFrame(point->MsgCode()), TPollRequest::TKind::Scan};
    }
    return std::nullopt;
}

std::optional<TPollRequest> TPollScheduler::Next() {
    TThreadList<TZuIO>::Locked items(FList->Items);
    if (auto request = Pending(*items))
        return request;
    return Scanned(*items);
}

void TPollScheduler::Done(const TPollRequest& request, bool answered) {
    // An unanswered request keeps its flag, so a later pass chooses it again.
    if (!answered)
        return;
    TZuIO* point = request.Point;
    switch (request.Kind) {
    case TPollRequest::TKind::ReadOnce:
        point->UpdateRequest = false;
        break;
    case TPollRequest::TKind::Write:
        // A change made while this write waited has a frame of its own,
        // still to be sent.
        if (point->WriteMsg == request.Frame) {
            point->WriteRequest = false;
            if (OnWriteAnswered)
                OnWriteAnswered(point);
        }
        break;
    case TPollRequest::TKind::Scan:
        break;
    }
}
