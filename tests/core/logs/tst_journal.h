/*
 * Declares the Qt Test slots for log journals, left journals and sample times.
 */
#pragma once

#include <QObject>

class TestJournal : public QObject {
    Q_OBJECT

private slots:
    void journalGrowsRowByRowAsALogFile();
    void leftJournalsAreThoseOfEndedPrograms();
    void keptJournalGetsTheLogsName();
    void sampleTimesByIndex();
};
