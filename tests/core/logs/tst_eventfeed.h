/*
 * Declares the Qt Test slots for the event feed. The scripted sequences and the write replies take
 * rows from their _data slots, and the other slots stand alone.
 */
#pragma once

#include <QObject>

class TestEventFeed : public QObject {
    Q_OBJECT

private slots:
    void scriptedSequences_data();
    void scriptedSequences();
    void linkEventsOnlyWhenTheyHappen();
    void alarmReadsAskTheClockOnlyForEvents();
    void writeReplies_data();
    void writeReplies();
    void writeWaitsForTheController();
    void programUpdate();
    void alarmCaptionsAreTheWindows();
};
