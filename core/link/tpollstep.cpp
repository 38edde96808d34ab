/*
 * Runs one poll step. With the point list locked, it sends the scheduler's pending request, or
 * else its next scanned request, and closes the port once the link is off.
 */
#include "tpollstep.h"

#include "linkview.h"
#include "tapdcomport.h"
#include "tpollscheduler.h"
#include "ttransaction.h"
#include "tzuiolist.h"

void TPollStep::ScanNext() {
    TApdComPort& port = *FParts.ComPort1;
    {
        TThreadList<TZuIO>::Locked items(FParts.IOList->Items);
        bool sent = false;
        if (const auto request = FScheduler.Pending(*items); request && port.Open()) {
            sent = true;
            FScheduler.Done(*request, FTransaction.SendMsg(request->Frame, request->Writing()));
        }
        if (!sent) {
            if (const auto request = FScheduler.Scanned(*items); request && port.Open())
                FTransaction.SendMsg(request->Frame);
        }
    }
    // A disconnect handled during the reply wait's event processing leaves the port open, so the
    // step closes it here.
    if (!FParts.View->Connected() && port.Open()) {
        port.FlushInBuffer();
        port.FlushOutBuffer();
        port.SetOpen(false);
    }
}
