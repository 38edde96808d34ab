#pragma once

#include <QByteArray>

class TZuBit;
class TZuIO;
class TZuIOList;

// The figures the replies to "Inputs" give: how many came since the rate
// was last shown, and the photo cell's share of the last complete block of
// 20. Kept by every owner of a link, with or without a window.
class TReplyFigures {
public:
    // Counted replies since the last tick of the one-second timer.
    int FreqCount = 0;
    // The current block of counted replies (0..19) and how many showed the photo cell.
    int FotoCount = 0;
    int FotoOnCount = 0;
    // Photo-cell percentage of the last complete block of 20.
    int FotoProcent = 0;

    // The reply to `frame` was decoded: counted when it was a request for
    // `inputs`, with the photo cell as `fotoCell` now holds it.
    void Count(const QByteArray& frame, const TZuIO* inputs, const TZuBit* fotoCell);
};

// Hands a complete reply's text to the point list. `writing` is the point
// whose pending write `frame` was: its reply is decoded into it unless a
// newer write replaced that frame meanwhile.
void DecodeReply(TZuIOList& list, const QByteArray& frame, const QByteArray& text,
                 const TZuIO* writing);
