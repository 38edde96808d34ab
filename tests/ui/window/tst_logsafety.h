#pragma once

#include <QObject>

// The logs kept safe: the journal beside each log being recorded, the
// questions before an unsaved log goes, the journal offered back at start,
// the file dialogs' extensions and folders.
class TestLogSafety : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void everyTickReachesTheJournal();
    void journalGoesWithTheLog_data();
    void journalGoesWithTheLog();
    void journalGoesOnAfterASave_data();
    void journalGoesOnAfterASave();
    void journalThatCannotBeWrittenIsShownOnce();
    void eraseAsksForAnUnsavedLog_data();
    void eraseAsksForAnUnsavedLog();
    void readAsksForAnUnsavedLog_data();
    void readAsksForAnUnsavedLog();
    void closingAsksForUnsavedLogs_data();
    void closingAsksForUnsavedLogs();
    void closingSavesTheLogs_data();
    void closingSavesTheLogs();
    void leftJournalIsOfferedBack_data();
    void leftJournalIsOfferedBack();
    void saveDialogsAddTheOwnExtension_data();
    void saveDialogsAddTheOwnExtension();
    void dialogsOpenInTheFolderLastUsed();
};
