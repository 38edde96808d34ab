#pragma once

#include <QHash>
#include <QPalette>
#include <QPointer>
#include <QString>

class QLineEdit;
class TZuIO;

// Marks the edit box of every point whose write waits to be sent: a pale
// yellow background with dark text (readable in light and dark palettes)
// and a tooltip that says so, until the write is answered. The marks stay
// while the link is off, showing what the next connect will send.
class TWriteMarks {
public:
    static const QString WaitingTip;

    // Marks or unmarks the point's box after its write request changed.
    void Update(const TZuIO& point);

    bool Marked(const QLineEdit* edit) const { return FSaved.contains(edit); }

private:
    struct TSaved {
        QPalette Palette;
        QString ToolTip;
    };
    QHash<const QLineEdit*, TSaved> FSaved;
};
