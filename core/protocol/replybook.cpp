/*
 * Decides whether a complete reply answers a request, and books it. ReplyFits checks the reply's
 * first character against the point's code and counts its hex digits by the point's type. Both
 * Answers overloads apply that check only under RequestsOwnCode. Book counts and times the reply,
 * teaches the pace, decodes it into the points and counts it for the rate and the photo cell, in
 * that order.
 */
#include "replybook.h"

#include "tzuiolist.h"

// Example: for a word point with code 'A', "A00FF" fits and "A0FF" does not. A bit point never
// fits, so under RequestsOwnCode no reply answers its request.
bool ReplyFits(const QByteArray& text, const TZuIO& point) {
    if (text.isEmpty() || text[0] != point.MsgCode())
        return false;
    const QByteArrayView digits = QByteArrayView(text).sliced(1);
    switch (point.Type()) {
    case IOType::sByte:
        return digits.size() == 2 && HexWord(digits).has_value();
    case IOType::sWord:
    case IOType::SignsWord:
        return digits.size() == 4 && HexWord(digits).has_value();
    case IOType::sString:
        return true;
    case IOType::sBit:
        break;
    }
    return false;
}

TReplyBook::TReplyBook(TZuIOList& list, const TZuIO* inputs, const TZuBit* fotoCell,
                       TAcceptance acceptance)
    : FList(&list), FInputs(inputs), FFotoCell(fotoCell), FAcceptance(acceptance) {}

bool TReplyBook::Answers(const QByteArray& text, const TZuIO& point) const {
    return FAcceptance == TAcceptance::AnyReply || ReplyFits(text, point);
}

bool TReplyBook::Answers(const QByteArray& text, const QByteArray& frame) const {
    if (FAcceptance == TAcceptance::AnyReply)
        return true;
    if (frame.size() < 3)
        return false;
    // The frame's third character is the point's code, after the blank and R or W. The list stays
    // locked while it is searched, and the first point with that code decides.
    TThreadList<TZuIO>::Locked items(FList->Items);
    for (const TZuIO* point : *items) {
        if (point->MsgCode() == frame[2])
            return ReplyFits(text, *point);
    }
    return false;
}

std::chrono::microseconds TReplyBook::Book(const QByteArray& frame, const QByteArray& text,
                                           int received, std::chrono::steady_clock::time_point sent,
                                           const TZuIO* writing) {
    ++Replies;
    LastReply = std::chrono::steady_clock::now();
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(LastReply - sent);
    ReplyWaits += took;
    Pace.Note(frame, received, took);
    DecodeReply(*FList, frame, text, writing);
    Count(frame, FInputs, FFotoCell);
    return took;
}
