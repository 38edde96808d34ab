#pragma once

#include <QObject>

// What each tick of a log writes to its journal, without a window.
class TestRecorder : public QObject {
    Q_OBJECT

private slots:
    void ticksReachTheJournal_data();
    void ticksReachTheJournal();
};
