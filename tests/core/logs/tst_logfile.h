#pragma once

#include "testimage.h"

#include <QObject>
#include <QStringList>

class TestLogFile : public QObject {
    Q_OBJECT

private slots:
    void splitFields_data();
    void splitFields();
    void splitLines_data();
    void splitLines();
    void readLines_data();
    void readLines();
    void logDateTime_data();
    void logDateTime();
    void headerMatchesExample();
    void snapshotValues_data();
    void snapshotValues();
    void rowsStopAtShortestSeries();
    void roundTrip_data();
    void roundTrip();
    void failedSaveKeepsOldFile_data();
    void failedSaveKeepsOldFile();
    void saveReplacesFile();
    void fullDiskKeepsTheOldFile_data();
    void fullDiskKeepsTheOldFile();
    void controllerTextCannotBreakAFile_data();
    void controllerTextCannotBreakAFile();
    void unreadableFile_data();
    void unreadableFile();
    void blockReaderReadsAsTheLineReader_data();
    void blockReaderReadsAsTheLineReader();
    void badLinesNameWhereTheyAre_data();
    void badLinesNameWhereTheyAre();
};
