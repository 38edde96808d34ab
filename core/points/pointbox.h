#pragma once

#include <QObject>
#include <QString>

class TZuIO;

// The edit box a point shows its value in, as the point sees it: its text,
// and whether the user is in it. The window's boxes are bound through an
// adapter (widgets/tlineeditbox.h); a box without a window (a test, a
// headless program) can be anything that keeps a text.
class TPointBox : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QString Text() const = 0;
    virtual void SetText(const QString& text) = 0;
    // The box is the window's focus: the user is in it, also while a menu
    // or another window is in front.
    virtual bool Focused() const = 0;
    // The box's exit, key-down and escape events go to `point` from now
    // on, replacing the binding of any point that had the box before; none
    // unbinds it.
    virtual void Bind(TZuIO* point) = 0;
};
