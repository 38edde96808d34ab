#pragma once

#include "bitlamp.h"
#include "pointbox.h"
#include "tzuio.h"

#include <QString>

// A point's box and a bit's lamp without a window: the box keeps a text and
// the test says whether the user is in it; the lamp keeps whether it is on.

class TTextBox : public TPointBox {
public:
    QString Text() const override { return FText; }
    void SetText(const QString& text) override { FText = text; }
    bool Focused() const override { return InBox; }
    void Bind(TZuIO* point) override { Point = point; }

    // The user types `text` over the box's text.
    void Type(const QString& text) {
        InBox = true;
        FText = text;
        if (Point)
            Point->BoxEdited();
    }
    // The user presses a key (13: Return or Enter).
    void Press(int key) {
        if (Point)
            Point->EditKeyDown(this, key, TShiftState());
    }
    // The user leaves the box.
    void Leave() {
        InBox = false;
        if (Point)
            Point->EditExit(this);
    }

    bool InBox = false;
    TZuIO* Point = nullptr;

private:
    QString FText = QStringLiteral("...");
};

class TPlainLamp : public TBitLamp {
public:
    void SetOn(bool on) override { On = on; }
    // A mouse-down on the lamp with `button`.
    void Click(TMouseButton button) {
        if (OnMouseDown)
            OnMouseDown(this, button, TShiftState(), 0, 0);
    }
    bool On = false;
};
