#pragma once

#include "tlinkparts.h"

class TPollScheduler;
class TTransaction;

// The window's poll step: the request the scheduler chooses is sent through
// the transaction while the point list stays locked, and after a disconnect
// the step closes the port.
class TPollStep {
public:
    TPollStep(const TLinkParts& parts, TTransaction& transaction, TPollScheduler& scheduler)
        : FParts(parts), FTransaction(transaction), FScheduler(scheduler) {}

    void ScanNext();

private:
    TLinkParts FParts;
    TTransaction& FTransaction;
    TPollScheduler& FScheduler;
};
