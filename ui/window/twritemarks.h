#pragma once

#include <QString>

class QLineEdit;
class TValueLooks;
class TZuIO;

// Marks the edit box of every point whose write waits to be sent, until the
// write is answered (the look is TValueLooks's). The marks stay while the
// link is off, showing what the next connect will send.
class TWriteMarks {
public:
    static const QString WaitingTip;

    explicit TWriteMarks(TValueLooks& looks) : FLooks(looks) {}

    // Marks or unmarks the point's box after its write request changed.
    void Update(const TZuIO& point);

    bool Marked(const QLineEdit* edit) const;

private:
    TValueLooks& FLooks;
};
