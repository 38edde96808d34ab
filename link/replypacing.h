#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <array>
#include <chrono>

// Paces the wait for a reply that has begun. The characters of a reply come
// at line rate, so once the first is in, the rest of a reply as long as the
// last reply to the same request is due after a time the line fixes. The
// transaction sleeps until then instead of waking for every character, and
// takes what came; a reply longer than expected is waited for on the line.
class TReplyPacing {
public:
    // A new transaction for `frame` (its third character is the request's code).
    void Begin(const QByteArray& frame);
    // One character of the reply was taken.
    void Took() { ++FTaken; }
    // The reply is complete: its length is expected of the next reply to the code.
    void Completed();

    // How long until the rest of the expected reply has come, a character
    // taking `characterTime` on the line; zero when no character has come
    // yet, when the reply is already as long as expected, or when no reply
    // to the code has been seen.
    std::chrono::microseconds RestDue(std::chrono::microseconds characterTime) const;

private:
    quint8 FCode = 0;
    int FTaken = 0;
    // Reply length per request code, in characters up to and including the
    // carriage return; 0 while unknown.
    std::array<quint16, 256> FExpected{};
};
