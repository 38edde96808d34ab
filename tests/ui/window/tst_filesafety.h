/*
 * Qt Test slots for file safety; each _data slot feeds rows to the test of the same name.
 */
#pragma once

#include <QObject>

class TestFileSafety : public QObject {
    Q_OBJECT

private slots:
    void init();
    /* Runs after each test, undoing the overrides and large-log limits a test may set. */
    void cleanup();
    void fullDiskReportsAndKeepsTheFile_data();
    void fullDiskReportsAndKeepsTheFile();
    void journalOnAFullDiskNeverEmptiesItself();
    void damagedLeftJournalGivesWhatItCan_data();
    void damagedLeftJournalGivesWhatItCan();
    void onlyRegularFilesAreRead_data();
    void onlyRegularFilesAreRead();
    void largeLogIsReadAndSavedInSteps_data();
    void largeLogIsReadAndSavedInSteps();
    void unevenLogSavedIsSaved();
};
