#pragma once

#include "mouseevents.h"

#include <QObject>

// The lamp a bit shows its state on, as the bit sees it. The window's lamps
// are bound through an adapter (widgets/tledlamp.h).
class TBitLamp : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void SetOn(bool on) = 0;
    // A mouse-down on the lamp; the point's AddBit binds it to the bit.
    TMouseEvent OnMouseDown;
};
