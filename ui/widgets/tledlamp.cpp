/*
 * Adapts a TLed to a TBitLamp. The adapter is created as the lamp's child and found again by Of;
 * it forwards SetOn to the lamp and the lamp's mouse-down events to its own OnMouseDown.
 */
#include "tledlamp.h"

#include "tled.h"

TLedLamp::TLedLamp(TLed* led) : TBitLamp(led), FLed(led) {
    // This replaces whatever handler the TLed had bound.
    led->OnMouseDown = [this](QObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                              int Y) {
        if (OnMouseDown)
            OnMouseDown(Sender, Button, Shift, X, Y);
    };
}

TLedLamp* TLedLamp::Of(TLed* led) {
    if (!led)
        return nullptr;
    // Searching the direct children keeps one adapter per lamp across repeated calls.
    if (auto* lamp = led->findChild<TLedLamp*>(QString(), Qt::FindDirectChildrenOnly))
        return lamp;
    return new TLedLamp(led);
}

TLed* TLedLamp::LedOf(const TBitLamp* lamp) {
    auto* own = qobject_cast<const TLedLamp*>(lamp);
    return own ? own->FLed : nullptr;
}

void TLedLamp::SetOn(bool on) {
    FLed->SetOn(on);
}
