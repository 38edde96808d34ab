/*
 * Declares the Qt Test slots for event and capacity lines. The _data slots supply rows for their
 * namesakes.
 */
#pragma once

#include <QObject>

class TestEventLines : public QObject {
    Q_OBJECT

private slots:
    void lineRoundTrip_data();
    void lineRoundTrip();
    void malformedLines_data();
    void malformedLines();
    void capacityLines_data();
    void capacityLines();
    void eventsOfALogsSpan();
    void fileRoundTrip_data();
    void fileRoundTrip();
};
