/*
 * Keeps, per marked control, the palette, tooltip and accessible description it had before any
 * mark, with its two marks (waiting, and the stale tip), and rebuilds the control's look from them
 * in Apply whenever a mark changes. LookOf makes the entry on the first mark, and Apply puts the
 * originals back and removes the entry once both marks are off.
 */
#include "tvaluelooks.h"

#include "tled.h"

#include <QLineEdit>

const QString TValueLooks::WaitingTip = QString::fromUtf8("Väntar på att skickas till styrningen");

namespace {

// Readable in light and dark palettes alike.
const QColor kWaitingBase(255, 243, 176);
const QColor kWaitingText(0, 0, 0);
const QColor kStaleOnWaitingText(110, 110, 110);

} // namespace

// The originals are captured only when the entry is first made; a later capture would save an
// already marked look as the original.
TValueLooks::TLook& TValueLooks::LookOf(QWidget& control) {
    auto look = FLooks.find(&control);
    if (look == FLooks.end())
        look = FLooks.insert(&control, {control.palette(), control.toolTip(),
                                        control.accessibleDescription(), false, QString()});
    return *look;
}

void TValueLooks::SetWaiting(QWidget& edit, bool waiting) {
    if (Waiting(edit) == waiting)
        return;
    LookOf(edit).Waiting = waiting;
    Apply(edit);
}

bool TValueLooks::Waiting(const QWidget& control) const {
    const auto look = FLooks.constFind(&control);
    return look != FLooks.constEnd() && look->Waiting;
}

void TValueLooks::SetStale(QWidget& control, const QString& tip) {
    // Reads without inserting, so clearing the tip of an unmarked control makes no entry.
    const auto look = FLooks.constFind(&control);
    const QString current = look == FLooks.constEnd() ? QString() : look->StaleTip;
    if (current == tip)
        return;
    LookOf(control).StaleTip = tip;
    Apply(control);
}

bool TValueLooks::Stale(const QWidget& control) const {
    const auto look = FLooks.constFind(&control);
    return look != FLooks.constEnd() && !look->StaleTip.isEmpty();
}

void TValueLooks::Apply(QWidget& control) {
    // A copy, since the entry may be removed below.
    const TLook look = FLooks.value(&control);
    const bool stale = !look.StaleTip.isEmpty();
    // A lamp tells its own state to a screen reader, the note after it.
    auto* lamp = qobject_cast<TLed*>(&control);
    if (lamp)
        lamp->SetDimmed(stale, look.StaleTip);
    if (!look.Waiting && !stale) {
        // As the control was made: its own palette, tooltip and description.
        control.setToolTip(look.ToolTip);
        if (!lamp) {
            control.setPalette(look.Palette);
            control.setAccessibleDescription(look.Description);
        }
        FLooks.remove(&control);
        return;
    }
    if (!lamp) {
        QPalette palette = look.Palette;
        if (look.Waiting) {
            palette.setColor(QPalette::Base, kWaitingBase);
            palette.setColor(QPalette::Text, kWaitingText);
        }
        // Stale text takes the control's own disabled text colour, except over the waiting
        // background, where a fixed grey is used.
        if (stale)
            palette.setColor(QPalette::Text, look.Waiting
                                                 ? kStaleOnWaitingText
                                                 : look.Palette.color(QPalette::Disabled,
                                                                      QPalette::Text));
        control.setPalette(palette);
    }
    // When both marks hold, both notes are shown, one per line, the waiting one first.
    QStringList tips;
    if (look.Waiting)
        tips << WaitingTip;
    if (stale)
        tips << look.StaleTip;
    control.setToolTip(tips.join(u'\n'));
    if (!lamp)
        control.setAccessibleDescription(stale ? look.StaleTip : look.Description);
}
