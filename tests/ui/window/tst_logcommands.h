/*
 * Declares the QtTest case for the log commands, where init and cleanup run around every test
 * function and each slot ending in _data fills the rows that the slot of the same name without it
 * runs once per row.
 */
#pragma once

#include <QObject>

class TestLogCommands : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void tickSamplesInOrder_data();
    void tickSamplesInOrder();
    void tickWithoutLoggingRefreshesLabels();
    void eraseAndPauseKeepIndicesContiguous();
    void savesTheKnownFileByteForByte();
    void saveThenReadRestoresLogAndText();
    void dialogFiltersComeBackOnEveryWayOut();
    void unreadableFileLeavesTheLog();
    void badRowStopsReadingAfterReplacingTheLog();
    void failedSaveLeavesTheEarlierFile();
    void printingFollowsTheDialog();
    void copyPutsTheChartOnTheClipboard();
    void freeTextKeepsItsBytes_data();
    void freeTextKeepsItsBytes();
};
