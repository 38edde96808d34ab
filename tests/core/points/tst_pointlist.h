#pragma once

#include <QObject>

// The point list's rules (decoding a reply, a waiting write, adding a
// point, the re-entrant lock) on plain boxes and lamps.
class TestPointList : public QObject {
    Q_OBJECT

private slots:
    void unpackMsg_data();
    void unpackMsg();
    void everyMatchingPointIsDecoded();
    void removedPointIsNotDecoded();
    void pointWithWaitingWriteKeepsItsValue();
    void addTwiceKeepsFirstPositionAndRenewsHook();
    void hookIsCopiedWhenAdded();
    void locksAreReentrant();
    void hexWord_data();
    void hexWord();
};
