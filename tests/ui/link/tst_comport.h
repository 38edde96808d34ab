/*
 * Declares the QTest slots for the serial port tests. init and cleanup run around every test, and
 * each _data slot feeds the rows of the test of the same name.
 */
#pragma once

#include <QObject>

class TestComPort : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void defaults();
    void writesAndReadsInOrder();
    void charactersWaitBetweenCalls();
    void emptyStringSendsNothing();
    void openEmptiesBuffersAndFlushDiscards();
    void closedPortOperationsFail_data();
    void closedPortOperationsFail();
    void autoOpenOpensOnFirstUse();
    void missingDeviceIsBadId_data();
    void missingDeviceIsBadId();
    void promptCancelledThenChosen();
    void portHeldByAnotherProgram();
    void newNumberReopensOpenPort();
    void lostLineNamesTheCause_data();
    void lostLineNamesTheCause();
};
