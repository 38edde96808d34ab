#pragma once

#include "tformmain.h"
#include "tlinkconnection.h"
#include "ttransaction.h"

// One tick of the window's one-second timer in a second in which a reply
// came: a test that sets the points by hand stands in for the controller's
// replies, without which the tick records nothing.
inline void MeasuredTick(TFormMain& form) {
    ++form.Link().Transaction().Replies;
    form.Timer1Timer();
}
