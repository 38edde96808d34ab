#pragma once

#include <QObject>

// The samples kept on disk while the database is away: in order, across a
// restart, and the oldest dropped and counted over the cap.
class TestHistoryBacklog : public QObject {
    Q_OBJECT

private slots:
    void keptInOrderAndAcrossARestart();
    void theOldestGoOverTheCap();
    void anUnwritableFolderCountsWhatIsLost();
};
