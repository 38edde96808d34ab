#pragma once

#include <QByteArray>
#include <QHash>

#include <chrono>

// How long a reply takes on the line. The controller answers a kind of
// request (its blank, letter and point code) with a reply of the same
// length as last time, as long after the request as last time, one
// character after another at line pace. So the wait for a reply can sleep
// until all but its last character are due, right after sending and again
// once it has begun, instead of waking for every character.
class TReplyPace {
public:
    // The reply to `frame` was `chars` characters long, carriage return
    // included, and was complete `took` after the frame was sent.
    void Note(const QByteArray& frame, int chars,
              std::chrono::microseconds took = std::chrono::microseconds(0));

    // How long to sleep when `received` characters of the reply to `frame`
    // are in and no more are waiting: until all but the last of the
    // characters the last such reply had are due, each taking `charTime`. Zero when there is no
    // last reply, or when that would save less than two wake-ups; at most
    // kLongestRest, so the window never waits long for its events.
    std::chrono::microseconds Rest(const QByteArray& frame, int received,
                                   std::chrono::microseconds charTime) const;

    // How long to sleep right after sending `frame`, before any of its
    // reply is in: until one character time before the last reply to its
    // kind was complete, when all but its last character were in. The
    // controller takes the same time to answer the same kind of request.
    // Zero while no such reply is known, or when the sleep would not save
    // a wake-up for a character; at most kLongestRest.
    std::chrono::microseconds RestAfterSending(const QByteArray& frame,
                                               std::chrono::microseconds charTime) const;

    static constexpr std::chrono::microseconds kLongestRest{5000};

private:
    // The sleep until all but the last of `still` characters are due.
    static std::chrono::microseconds Until(int still, std::chrono::microseconds charTime);
    static QByteArray Kind(const QByteArray& frame) { return frame.left(3); }

    struct TLastReply {
        int Chars;
        std::chrono::microseconds Took;
    };
    QHash<QByteArray, TLastReply> FLast;
};

// One character's time on a line: start bit, data bits, parity bit (if
// any) and stop bits at `baud`.
std::chrono::microseconds CharacterTime(int baud, int dataBits, bool parity, int stopBits);
