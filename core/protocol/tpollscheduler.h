#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <functional>
#include <optional>

class TZuIO;
class TZuIOList;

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

// The poll's choice: the first point from the cursor with a pending
// read-once or write request is served; only when nothing is pending is the
// next continuously scanned point read.
//
// The choice of request and what its answer settles are apart from the
// sending, so that the window's poll step (TPollStep) and a link that waits
// for its replies through events (a program without a window) poll by the
// same rules.
class TPollScheduler {
public:
    explicit TPollScheduler(TZuIOList& list) : FList(&list) {}

    // The next request, the cursor moved past its point; none when nothing
    // waits and no point is scanned.
    std::optional<TPollRequest> Next();
    // The request was sent; `answered`: its reply came and was decoded.
    void Done(const TPollRequest& request, bool answered);

    // The two levels of the choice, for a step that holds the list's lock
    // itself: the first point from the cursor with a read-once or write
    // request, and the next continuously scanned point from the cursor.
    std::optional<TPollRequest> Pending(const QList<TZuIO*>& items);
    std::optional<TPollRequest> Scanned(const QList<TZuIO*>& items);

    // Where the next search begins; never reset, taken modulo the list's count.
    std::int32_t ScanIndex = 0;

    // Raised when a point's write was answered and nothing more waits for it.
    std::function<void(TZuIO* point)> OnWriteAnswered;

private:
    TZuIOList* FList;
};
