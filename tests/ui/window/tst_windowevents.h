#pragma once

#include <QObject>

// The page "Händelser" in the window: writes from a box, a lamp and a
// parameter file with old and new values, a reply that differs, alarms from
// the controller, the filter, the export, and the events that travel with
// a saved log.
class TestWindowEvents : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void writesShowWhereTheyCameFrom();
    void writeTypedWhileDisconnectedWaits();
    void figuresStartAgainAtEachConnection();
    void readingBackTheSameLogCountsEachEventOnce();
    void aLoadedLogsEventsAreTheFiles();
    void alarmBitAppearsAndClears();
    void filterShowsOneType();
    void eventsTravelWithTheLog();
    void exportWritesTheShownEvents();
    void serviceReportHoldsTheVisit();
    void marksAppearOnBothCharts();
};
