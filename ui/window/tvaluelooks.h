#pragma once

#include <QHash>
#include <QPalette>
#include <QString>

class QWidget;

// How the window shows the state of a value beside the value itself: an
// edit box whose write waits to be sent (a pale yellow background with dark
// text), and a box or lamp whose value is no longer live but the last one
// read (grey text, a faded lamp). Each control keeps its own palette,
// tooltip and accessible description, which come back when neither holds.
class TValueLooks {
public:
    static const QString WaitingTip;

    // An edit box's write waits to be sent, or not any more.
    void SetWaiting(QWidget& edit, bool waiting);
    bool Waiting(const QWidget& control) const;
    // A box's or lamp's value is the last one read (`tip` says since when),
    // or live again (an empty tip).
    void SetStale(QWidget& control, const QString& tip);
    bool Stale(const QWidget& control) const;

private:
    struct TLook {
        QPalette Palette;
        QString ToolTip;
        QString Description;
        bool Waiting = false;
        QString StaleTip;
    };
    TLook& LookOf(QWidget& control);
    void Apply(QWidget& control);

    // Only the controls shown otherwise than as they were made.
    QHash<const QWidget*, TLook> FLooks;
};
