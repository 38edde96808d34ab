/*
 * Runs one poll step over the point list while holding its lock. A first pass from the cursor
 * serves the first point with a pending read-once or write request. Only if nothing was sent does
 * a second pass read the next auto-scanned point. Each pass moves ScanIndex just past the point it
 * picks, so successive steps go round the list. A request flag is cleared only when its reply
 * came. Once the view is no longer connected, the step flushes and closes the port.
 */
#include "tpollscheduler.h"

#include "frames.h"
#include "linkview.h"
#include "tapdcomport.h"
#include "ttransaction.h"
#include "tzuiolist.h"

namespace {

// (index + steps) mod n for a cursor that may be past the end of a shrunk list.
std::int32_t Position(std::int32_t index, qsizetype steps, qsizetype n) {
    // The double modulo brings a negative or too-large cursor into 0..n-1: index 7 with n 5 gives
    // 2, and index -1 gives 4. The loops never call this on an empty list, so n is never 0 here.
    const qsizetype start = ((qsizetype(index) % n) + n) % n;
    return std::int32_t((start + steps) % n);
}

} // namespace

void TPollScheduler::ScanNext() {
    TApdComPort& port = *FParts.ComPort1;
    {
        TThreadList<TZuIO>::Locked items(FParts.IOList->Items);
        const qsizetype n = items->size();
        bool sent = false;
        for (qsizetype i = 0; i < n; ++i) {
            TZuIO* point = items->at(Position(ScanIndex, i, n));
            if (point->UpdateRequest) {
                // The cursor moves on even when the port is closed or the reply fails, so an
                // unanswered point does not hold up the others; its flag stays set for a later
                // round.
                ScanIndex = Position(ScanIndex, i + 1, n);
                if (port.Open()) {
                    sent = true;
                    if (FTransaction.SendMsg(ReadFrame(point->MsgCode())))
                        point->UpdateRequest = false;
                }
                break;
            }
            if (point->WriteRequest) {
                ScanIndex = Position(ScanIndex, i + 1, n);
                if (port.Open()) {
                    sent = true;
                    // A copy of the frame is taken before sending, because the transaction runs
                    // window events during which WriteMsg may be replaced.
                    const QByteArray frame = point->WriteMsg;
                    // A change made while this write waited has a frame of its
                    // own, still to be sent.
                    if (FTransaction.SendMsg(frame, point) && point->WriteMsg == frame) {
                        point->WriteRequest = false;
                        if (OnWriteAnswered)
                            OnWriteAnswered(point);
                    }
                }
                break;
            }
        }
        if (!sent) {
            for (qsizetype i = 0; i < n; ++i) {
                TZuIO* point = items->at(Position(ScanIndex, i, n));
                if (!point->AutoScan)
                    continue;
                ScanIndex = Position(ScanIndex, i + 1, n);
                if (port.Open())
                    FTransaction.SendMsg(ReadFrame(point->MsgCode()));
                break;
            }
        }
    }
    // This is done after the lock is released; both buffers are flushed so that no leftover bytes
    // remain for the next opening.
    if (!FParts.View->Connected() && port.Open()) {
        port.FlushInBuffer();
        port.FlushOutBuffer();
        port.SetOpen(false);
    }
}
