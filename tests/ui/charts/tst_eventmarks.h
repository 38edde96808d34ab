#pragma once

#include <QObject>

// The marks of events on a chart: where they stand, what the readout says
// of them, the menu that hides them, and how they follow the log and the
// event history.
class TestEventMarks : public QObject {
    Q_OBJECT

private slots:
    void markStandsAtTheEventsSample_data();
    void markStandsAtTheEventsSample();
    void markMovesToASampleLaterInItsSecond();
    void eachChartMarksByItsOwnTimes();
    void readoutShowsTheEventsOfAMark_data();
    void readoutShowsTheEventsOfAMark();
    void menuHidesTheMarks();
    void marksFollowTheLogAndTheHistory_data();
    void marksFollowTheLogAndTheHistory();
    void logReadFromAFileHasItsOwnEvents();
};
