#pragma once

#include <QObject>

// The owner's counts: what they add up, the day they begin again, and
// their file, which a crash must leave whole and which a bad one must not
// stop the service.
class TestOwnerCounters : public QObject {
    Q_OBJECT

private slots:
    void countsGrowWithTheStatistics();
    void goOnFromAFormerRun();
    void todayBeginsAgainAtANewDate();
    void storeCountsDownAndTellsTheDaysLeft();
    void fileReadsBackWhatWasWritten();
    void badFiles_data();
    void badFiles();
    void keeperWritesAtMostOnceAnInterval();
    void badFileIsMovedAsideAndCountsBeginAtZero();
    void failedWriteKeepsWhatIsTold();
    void storeSetByTheRulesOfARemoteWrite();
    void cleaningButtonZeroesWhatWasBurnt();
};
