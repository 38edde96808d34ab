#pragma once

#include <QObject>

// The link's health as the diagnostic sensors tell it, and the event
// history's events as the event entity's kinds.
class TestDiagnostics : public QObject {
    Q_OBJECT

private slots:
    void ratesAndCountsOfTheLastHour();
    void eventsOfTheFeedHaveTheirKinds();
    void burnerEventsHaveTheirKinds_data();
    void burnerEventsHaveTheirKinds();
};
