/*
 * Declares the Qt test slots for hourly burner statistics, the pellet estimate and gaps between
 * polls.
 */
#pragma once

#include <QObject>

class TestBurnerStatistics : public QObject {
    Q_OBJECT

private slots:
    void timeIsSplitAtClockHours();
    void ignitionsPerHour();
    void pelletEstimate_data();
    void pelletEstimate();
    void noTimeAcrossAStandingPoll_data();
    void noTimeAcrossAStandingPoll();
};
