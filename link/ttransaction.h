#pragma once

#include "replyfigures.h"
#include "replypace.h"
#include "tlinkparts.h"

#include <QByteArray>
#include <QtGlobal>

#include <chrono>
#include <memory>

class TReplyAssembler;
class TZuIO;
struct EventTimer;

// One request and its reply: sends the frame, collects the reply up to its
// carriage return within one second while the window's events keep running,
// and hands the reply text to the point list. Counts the replies to
// "Inputs" for the rate and photo-cell figures.
class TTransaction : public TReplyFigures {
public:
    explicit TTransaction(const TLinkParts& parts);
    ~TTransaction();

    // True when the reply's carriage return came in time; it has then been
    // decoded. `writing` is the point whose pending write `frame` is: its
    // reply is decoded into it unless the user changed it meanwhile.
    bool SendMsg(const QByteArray& frame, TZuIO* writing = nullptr);

    // Transactions that got their reply, since the start, and when the last came.
    quint64 Replies = 0;
    std::chrono::steady_clock::time_point LastReply;
    // The time from sending to the reply's end, summed over those replies:
    // what the line and the controller took, apart from the program's own
    // time between a reply and the next request.
    std::chrono::microseconds ReplyWaits{0};

    // Whether the wait sleeps through what the line needs (see TReplyPace)
    // or wakes for every character; a benchmark compares the two.
    bool Rests = true;

private:
    // Sleeps until `until`, unless that has passed or characters are
    // waiting already; true when it slept.
    bool RestUnlessWaiting(std::chrono::steady_clock::time_point until);
    // Takes the received characters waiting into `reply`; when the reply
    // goes on and none of the rest is waiting yet, sleeps until all but its
    // last character are due. True when it slept.
    bool Take(TReplyAssembler& reply, int& received, const QByteArray& frame,
              const EventTimer& timer);

    TLinkParts FParts;
    // How long the replies of each kind of request took: the wait sleeps
    // through what the line needs.
    TReplyPace FPace;
};

// The caption of the frame label for a frame: the frame as sent.
QString FrameCaption(const QByteArray& frame);
