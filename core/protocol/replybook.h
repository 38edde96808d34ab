#pragma once

#include "replyfigures.h"
#include "replypace.h"

#include <QByteArray>
#include <QtGlobal>

#include <chrono>

class TZuBit;
class TZuIO;
class TZuIOList;

// Whether a reply's text (its code, then the value) is one `point` can be
// answered with: its code, and a byte's two hex digits, a word's four, or
// any text.
bool ReplyFits(const QByteArray& text, const TZuIO& point);

// What follows a complete reply, for every owner of a link: the window's
// transaction and the bridge's link keep their books by this one class.
// The reply is counted and its time noted, its length and time teach the
// pace of its kind of request, its text goes into the points, and a reply
// to "Inputs" counts for the rate and the photo cell.
//
// Which reply answers a request is the one rule the two owners keep apart
// (`TAcceptance`): the window takes whatever reply ends in time, as the
// controller's protocol has it; the bridge, which runs unwatched and may
// meet a line left one reply behind, takes only a reply that carries the
// request's code with the digits of the point's type.
class TReplyBook : public TReplyFigures {
public:
    enum class TAcceptance {
        AnyReply,        // every complete reply answers the request
        RequestsOwnCode, // only a reply that fits the requested point (ReplyFits)
    };

    TReplyBook(TZuIOList& list, const TZuIO* inputs, const TZuBit* fotoCell,
               TAcceptance acceptance);

    // Whether the complete reply `text` answers the request for `point`.
    bool Answers(const QByteArray& text, const TZuIO& point) const;
    // The same for the request `frame`, whose point is found by its code
    // (only when the reply must carry it).
    bool Answers(const QByteArray& text, const QByteArray& frame) const;

    // The complete reply `text` to `frame`, `received` characters, came now
    // after the frame was sent at `sent`: booked and decoded. `writing` is
    // the point whose pending write `frame` is. Returns the time it took.
    std::chrono::microseconds Book(const QByteArray& frame, const QByteArray& text, int received,
                                   std::chrono::steady_clock::time_point sent,
                                   const TZuIO* writing);

    // Replies taken since the start, and when the last came.
    quint64 Replies = 0;
    std::chrono::steady_clock::time_point LastReply;
    // The time from sending to the reply's end, summed over those replies:
    // what the line and the controller took, apart from the program's own
    // time between a reply and the next request.
    std::chrono::microseconds ReplyWaits{0};
    // How long the replies of each kind of request took.
    TReplyPace Pace;

private:
    TZuIOList* FList;
    const TZuIO* FInputs;
    const TZuBit* FFotoCell;
    TAcceptance FAcceptance;
};
