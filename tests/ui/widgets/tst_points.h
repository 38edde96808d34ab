#pragma once

#include <QObject>

// A point through the window's controls: a real QLineEdit as its box (the
// keys, the focus, typing while values arrive) and TLed lamps as its bits.
// The conversions and the rules are the core's (tests/core/points).
class TestPoints : public QObject {
    Q_OBJECT

private slots:
    void enterAndReturnBothConvert();
    void enterThenLeavingWritesOnce();
    void lampClicks_data();
    void lampClicks();
    void laterPointTakesOverTheBox();
    void undoReturnsTheTextFromBeforeTheEdit_data();
    void undoReturnsTheTextFromBeforeTheEdit();
    void replyWhileTypingLeavesTheText();
    void escapeCancelsTheEdit_data();
    void escapeCancelsTheEdit();
    void sameValueLeavesTheBoxAlone();
};
