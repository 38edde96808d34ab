#pragma once

#include "bitlamp.h"

class TLed;

// A window's lamp as a bit's lamp: SetOn switches the TLed, and the TLed's
// mouse-down event goes on to OnMouseDown with the lamp as its sender. One
// per lamp, a child of the lamp.
class TLedLamp : public TBitLamp {
    Q_OBJECT

public:
    // The lamp's adapter, made at the first call; none for no lamp.
    static TLedLamp* Of(TLed* led);
    // The TLed behind a bit's lamp, if it has a window's lamp.
    static TLed* LedOf(const TBitLamp* lamp);

    TLed* Widget() const { return FLed; }
    void SetOn(bool on) override;

private:
    explicit TLedLamp(TLed* led);

    TLed* FLed; // the parent
};
