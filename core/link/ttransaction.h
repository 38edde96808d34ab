#pragma once

#include "replybook.h"
#include "tlinkparts.h"

#include <QByteArray>
#include <QTimer>
#include <QtGlobal>

#include <chrono>
#include <memory>

class TReplyAssembler;
class TZuIO;
struct EventTimer;

// One request and its reply: sends the frame, collects the reply up to its
// carriage return within one second while the window's events keep running,
// and hands the reply text to the point list. Its books (the replies
// counted and timed, the replies to "Inputs" counted for the rate and
// photo-cell figures) are TReplyBook's, as the bridge's are; the window
// takes any complete reply as the answer (TAcceptance::AnyReply).
class TTransaction : public TReplyBook {
public:
    explicit TTransaction(const TLinkParts& parts);
    ~TTransaction();

    // True when the reply's carriage return came in time; it has then been
    // decoded. `writing` is the point whose pending write `frame` is: its
    // reply is decoded into it unless the user changed it meanwhile.
    bool SendMsg(const QByteArray& frame, TZuIO* writing = nullptr);

    // Whether the wait sleeps through what the line needs (see TReplyPace)
    // or wakes for every character; a benchmark compares the two.
    bool Rests = true;

private:
    // Sleeps until `until`, unless that has passed or characters are
    // waiting already; true when it slept.
    bool RestUnlessWaiting(std::chrono::steady_clock::time_point until);
    // Takes the received characters waiting into `reply`; when the reply
    // goes on and none of the rest is waiting yet, sleeps until all but its
    // last character are due.
    void Take(TReplyAssembler& reply, int& received, const QByteArray& frame,
              const EventTimer& timer);

    TLinkParts FParts;
    // Ends the reply wait's sleep on the line (see SendMsg).
    QTimer FWake;
};

// The caption of the frame label for a frame: the frame as sent.
QString FrameCaption(const QByteArray& frame);
