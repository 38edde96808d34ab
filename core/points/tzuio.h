#pragma once

#include "iotypes.h"
#include "mouseevents.h"
#include "pointbox.h"
#include "threadlist.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

class TZuBit;

// The local copy of one controller value, named by its code character.
// SetValue is a local change and raises OnIOChange when the stored value
// changed; UpdateWithNoEvent is a change from the controller and raises
// nothing, so a reply never causes a write.
class TZuIO : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Value READ Value WRITE SetValue)
    Q_PROPERTY(double Scale MEMBER Scale)
    Q_PROPERTY(char MsgCode READ MsgCode)
    Q_PROPERTY(QString Title READ Title)
    Q_PROPERTY(bool AutoScan MEMBER AutoScan)
    Q_PROPERTY(bool UpdateRequest MEMBER UpdateRequest)
    Q_PROPERTY(QString TextValue MEMBER TextValue)

public:
    using TIOChangeEvent = std::function<void(TZuIO* Sender)>;

    // With an edit box, binds the box's exit and key-down events to the
    // point, replacing the binding of any point that had the box before.
    TZuIO(QObject* Owner, const QString& Title, char MsgCode, IOType Type, IODir Direction,
          TPointBox* Edit);
    ~TZuIO() override;

    int Value() const { return FValue; }
    char MsgCode() const { return FMsgCode; }
    IODir Direction() const { return FDirection; }
    IOType Type() const { return FType; }
    const QString& Title() const { return FTitle; }
    TPointBox* Edit() const { return FEdit; }

    // Local change: stores the low 16 bits, shows the argument, drives the
    // bits of a byte point, raises OnIOChange when the stored value changed.
    void SetValue(int v);
    // Change from the controller: stores v as it is and shows it; no event.
    void UpdateWithNoEvent(int v);

    // The shown number of a raw value: v x Scale rounded up to hundredths.
    double ScaleValue(int v) const;
    // The text the edit box shows for v (the type's rules; TextValue for text).
    QString ShownText(int v) const;
    // The raw value a shown or typed number stands for, before SetValue; none
    // when the number is too large to be a value at all.
    std::optional<int> RawFromShown(double shown) const;
    // The whole number of raw units a shown number stands for, before any
    // cut to 32 or 16 bits; none beyond 64 bits.
    std::optional<std::int64_t> WholeFromShown(double shown) const;
    // Whether a whole number of raw units is one the point's type holds as
    // it is (a byte, 16 bits, or 16 bits with a sign), so that the box shows
    // it unchanged once the controller has answered its write.
    bool Holds(std::int64_t whole) const;

    void AddBit(TZuBit* bit);
    // Bound to each bit's OnBitChange: a bit switched by a click becomes the
    // point's new value.
    void OnBitChange(TZuBit* Sender, int Bit, int Value);

    // Key 13 (Enter or Return) runs EditExit; other keys are not handled.
    void EditKeyDown(QObject* Sender, int& Key, TShiftState Shift);
    // Converts the box's text into the point's value; text that is not a
    // number returns the box to the text from before the user's edit, and
    // nothing else happens. A box left as the program filled it is not
    // converted again (unless a value came from the controller during the
    // edit, when the text is the user's confirmation).
    void EditExit(QObject* Sender);
    // Escape: the box returns to the program's text (the latest value, if
    // one came during the edit); nothing is written, now or when the focus
    // leaves.
    void EditCancel();

    // The user is typing in the bound box: it is the window's focus and holds
    // other text than the program last put there.
    bool UserEditing() const;
    // The bound box reports the user's own typing, deleting or pasting (not
    // the program's text).
    void BoxEdited() { FUserTyped = true; }

    double Scale = 1.0;
    bool AutoScan = false;
    bool UpdateRequest = true;
    QString TextValue;
    TIOChangeEvent OnIOChange;

    // The pending write: the request frame and whether it is still to be sent.
    QByteArray WriteMsg;
    bool WriteRequest = false;

    TThreadList<TZuBit> Bits;

private:
    // Shows v in the box; a value from the controller leaves the text of a
    // box the user is typing in, which catches up when the edit ends.
    void Show(int v, bool fromController);
    void PutText(const QString& text);
    void DriveBits(int v, bool withEvents);

    int FValue = 0;
    QString FTitle;
    char FMsgCode;
    IOType FType;
    IODir FDirection;
    QPointer<TPointBox> FEdit;
    // The text the program last put in the box, and whether a value came
    // that the box does not show because the user was typing.
    QString FShownText;
    bool FBoxBehind = false;
    // The user has typed in the box since the program last filled it, even
    // if the text is back to what it was.
    bool FUserTyped = false;
    // The number and scale FShownText was made from, while it still is
    // what the box shows: a reply with the same value needs no new text.
    std::optional<std::pair<int, double>> FShownNumber;
};
