#pragma once

class QTimer;
class TApdComPort;
class TLinkView;
class TZuBit;
class TZuIO;
class TZuIOList;

// What the link works with, all owned by its owner (the main window): its
// port, the point list, its view (the connection lamp, whose state is the
// connected flag, and the frame and rate labels), the one-second timer, and
// the point "Inputs" with its photo-cell bit, which the reply statistics
// follow.
struct TLinkParts {
    TApdComPort* ComPort1 = nullptr;
    TZuIOList* IOList = nullptr;
    TLinkView* View = nullptr;
    QTimer* Timer1 = nullptr;
    TZuIO* Inputs = nullptr;
    TZuBit* FotoCell = nullptr;
};
