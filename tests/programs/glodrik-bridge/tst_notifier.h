#pragma once

#include <QObject>

// Notices by the owner's command: the mail it gets, one per event, repeats
// within the hour folded, the hourly cap, and a command that fails or hangs
// told and never in the way of the event loop.
class TestNotifier : public QObject {
    Q_OBJECT

private slots:
    void mailNamesBurnerTimeAndEvent();
    void repeatsFoldedAndTheHourCapped();
    void failingCommandsAreTold_data();
    void failingCommandsAreTold();
    void hangingCommandIsKilledAndTheLoopRuns();
};
