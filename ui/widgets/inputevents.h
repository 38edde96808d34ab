#pragma once

#include "mouseevents.h"

class QInputEvent;

// Shift state of a Qt input event (modifiers, and the buttons held for a
// mouse event).
TShiftState ShiftStateOf(const QInputEvent& event);
