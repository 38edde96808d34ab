#include "twritemarks.h"

#include "tlineeditbox.h"
#include "tvaluelooks.h"
#include "tzuio.h"

#include <QLineEdit>

// The same text as TValueLooks::WaitingTip (one static may not be made from another).
const QString TWriteMarks::WaitingTip = QString::fromUtf8("Väntar på att skickas till styrningen");

void TWriteMarks::Update(const TZuIO& point) {
    if (QLineEdit* edit = TLineEditBox::LineEdit(point))
        FLooks.SetWaiting(*edit, point.WriteRequest);
}

bool TWriteMarks::Marked(const QLineEdit* edit) const {
    return edit && FLooks.Waiting(*edit);
}
