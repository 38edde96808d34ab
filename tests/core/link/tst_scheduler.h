/*
 * Declares the Qt Test slots for the poll scheduler: the order of reads, writes and scans, cursor
 * movement, failed or interrupted steps, and write replies.
 */
#pragma once

#include <QObject>

class TestScheduler : public QObject {
    Q_OBJECT

private slots:
    void steps_data();
    void steps();
    void failedReadKeepsItsFlag();
    void cursorPastShrunkListStartsAtZero();
    void closedPortMovesTheCursorTwice();
    void disconnectDuringWaitClosesThePort();
    void editDuringItsOwnWriteIsNotLost();
    void twoEditsBeforeAStepSendOneFrame();
    void writeReplyIsDecoded();
};
