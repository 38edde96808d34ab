#pragma once

#include <QObject>

// glodrik-bridge as the service runs it, writing its samples into a real
// VictoriaMetrics database: the values and times that arrive, and an
// outage of the database ridden out through the backlog on disk; an
// archive's day files sent afterwards; the Grafana dashboard's queries.
class TestHistoryProgram : public QObject {
    Q_OBJECT

private slots:
    void samplesArriveWithTheirValuesAndTimes();
    void aKilledDatabaseLosesNoSample();
    void anArchiveImportedTwiceIsThereOnce();
    void dashboardQueriesFindTheSeries();
};
