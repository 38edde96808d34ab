#pragma once

#include "pointbox.h"

#include <QPointer>

class QLineEdit;

// A window's edit box as a point's box: the text and focus of a QLineEdit,
// and its events handed to the bound point. Leaving the box for another
// control runs the point's EditExit (a menu, a popup or another window
// taking the focus does not count as leaving), Return and Enter its
// EditKeyDown with key 13, other keys EditKeyDown as they are, Escape its
// EditCancel, and the user's own typing its BoxEdited. One per box, a
// child of the box.
class TLineEditBox : public TPointBox {
    Q_OBJECT

public:
    // The box's adapter, made at the first call; none for no box.
    static TLineEditBox* Of(QLineEdit* edit);
    // The line edit behind a point's box, if it has a window's box.
    static QLineEdit* LineEdit(const TZuIO& point);

    QLineEdit* Widget() const { return FEdit; }

    QString Text() const override;
    void SetText(const QString& text) override;
    bool Focused() const override;
    void Bind(TZuIO* point) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TLineEditBox(QLineEdit* edit);

    QLineEdit* FEdit; // the parent
    QPointer<TZuIO> FPoint;
};
