#pragma once

#include "tlinkparts.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <functional>
#include <optional>

class TTransaction;
class TZuIO;

// One request of the poll: a read asked for once, a waiting write, or the
// read of a continuously scanned point.
struct TPollRequest {
    enum class TKind { ReadOnce, Write, Scan };
    TZuIO* Point = nullptr;
    QByteArray Frame;
    TKind Kind = TKind::Scan;

    // The point whose own write the request is, for the reply's decoding.
    TZuIO* Writing() const { return Kind == TKind::Write ? Point : nullptr; }
};

// One poll step at a time: the first point from the cursor with a pending
// read-once or write request is served; only when nothing is pending is the
// next continuously scanned point read. After a disconnect the step closes
// the port.
//
// The choice of request and what its answer settles are apart from the
// sending, so that a link which waits for its replies through events (a
// program without a window) polls by the same rules.
class TPollScheduler {
public:
    TPollScheduler(const TLinkParts& parts, TTransaction& transaction)
        : FParts(parts), FTransaction(&transaction) {}
    // Without a transaction of its own: its owner sends the requests of
    // Next and reports them to Done; ScanNext is not used.
    explicit TPollScheduler(const TLinkParts& parts) : FParts(parts) {}

    void ScanNext();

    // The next request, the cursor moved past its point; none when nothing
    // waits and no point is scanned.
    std::optional<TPollRequest> Next();
    // The request was sent; `answered`: its reply came and was decoded.
    void Done(const TPollRequest& request, bool answered);

    // Where the next search begins; never reset, taken modulo the list's count.
    std::int32_t ScanIndex = 0;

    // Raised when a point's write was answered and nothing more waits for it.
    std::function<void(TZuIO* point)> OnWriteAnswered;

private:
    // The first point from the cursor with a read-once or write request.
    std::optional<TPollRequest> Pending(const QList<TZuIO*>& items);
    // The next continuously scanned point from the cursor.
    std::optional<TPollRequest> Scanned(const QList<TZuIO*>& items);

    TLinkParts FParts;
    TTransaction* FTransaction = nullptr;
};
