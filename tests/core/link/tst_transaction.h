/*
 * Declares the Qt Test slots for TTransaction: frame encoding, reply gathering and decoding,
 * time-outs and late replies, photo-cell counting, the frame display, and failure on a disconnect
 * or a closed port.
 */
#pragma once

#include <QObject>

class TestTransaction : public QObject {
    Q_OBJECT

private slots:
    void writeFrames_data();
    void writeFrames();
    void readFrame();
    void replyCollection_data();
    void replyCollection();
    void noReplyFailsAfterOneSecond();
    void lateReplyIsTakenByTheNextTransaction();
    void replyAlreadyInIsTakenInOnePass();
    void photoCellBlockOfTwenty();
    void frameLabelShowsLastFrame();
    void disconnectDuringWaitFailsAtOnce();
    void closedPortSendsNothing();
};
