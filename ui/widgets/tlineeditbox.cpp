#include "tlineeditbox.h"

#include "inputevents.h"
#include "tzuio.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

TLineEditBox::TLineEditBox(QLineEdit* edit) : TPointBox(edit), FEdit(edit) {
    edit->installEventFilter(this);
    // Only the user's own typing, deleting and pasting: not setText.
    connect(edit, &QLineEdit::textEdited, this, [this] {
        if (FPoint)
            FPoint->BoxEdited();
    });
}

TLineEditBox* TLineEditBox::Of(QLineEdit* edit) {
    if (!edit)
        return nullptr;
    if (auto* box = edit->findChild<TLineEditBox*>(QString(), Qt::FindDirectChildrenOnly))
        return box;
    return new TLineEditBox(edit);
}

QLineEdit* TLineEditBox::LineEdit(const TZuIO& point) {
    auto* box = qobject_cast<TLineEditBox*>(point.Edit());
    return box ? box->FEdit : nullptr;
}

QString TLineEditBox::Text() const {
    return FEdit->text();
}

void TLineEditBox::SetText(const QString& text) {
    FEdit->setText(text);
}

bool TLineEditBox::Focused() const {
    return FEdit->hasFocus() || FEdit->window()->focusWidget() == FEdit;
}

void TLineEditBox::Bind(TZuIO* point) {
    FPoint = point;
}

bool TLineEditBox::eventFilter(QObject* watched, QEvent* event) {
    // A box being destroyed still sends events from its base destructor; it
    // is no edit box any more by then and is left alone.
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit && edit == FEdit && FPoint) {
        if (event->type() == QEvent::FocusOut) {
            // Leaving the box for another control; a menu, a popup or another
            // window taking the focus does not count as leaving it.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
                reason != Qt::MenuBarFocusReason)
                FPoint->EditExit(watched);
        } else if (event->type() == QEvent::KeyPress) {
            auto* keyEvent = static_cast<QKeyEvent*>(event);
            if (keyEvent->key() == Qt::Key_Escape && keyEvent->modifiers() == Qt::NoModifier)
                FPoint->EditCancel();
            const bool enter =
                keyEvent->key() == Qt::Key_Return || keyEvent->key() == Qt::Key_Enter;
            int key = enter ? 13 : keyEvent->key();
            // The handlers may unbind the box; the point is taken once.
            if (TZuIO* point = FPoint)
                point->EditKeyDown(watched, key, ShiftStateOf(*keyEvent));
        }
    }
    return TPointBox::eventFilter(watched, event);
}
