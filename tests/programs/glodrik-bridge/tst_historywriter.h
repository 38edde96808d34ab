#pragma once

#include <QObject>

// The samples' way to the database through a scripted HTTP server on a
// loopback port: in batches, kept on disk while it cannot be reached and
// sent in order after, a refused batch dropped and counted (a wrong path
// kept), the last
// minute's sent again after an outage, and what was not sent kept at the end.
class TestHistoryWriter : public QObject {
    Q_OBJECT

private slots:
    void batchesArriveInOrderThroughAnOutage();
    void aRefusedBatchIsDroppedAndCounted();
    void whatWasNotSentIsKeptForTheNextStart();
};
