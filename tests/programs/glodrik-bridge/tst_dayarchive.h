#pragma once

#include <QObject>

// The bridge's day files, with a clock of the test's own.
class TestDayArchive : public QObject {
    Q_OBJECT

private slots:
    void rowsReadBackWithTheLogReaders();
    void midnightBeginsNewFiles();
    void restartAppendsAndDropsACutRow();
    void eventsReadBackWithTheirDays();
    void oldDaysAreRemoved();
    void fullDiskLeavesTheFilesAlike();
    void failureIsToldWhileItLasts_data();
    void failureIsToldWhileItLasts();
};
