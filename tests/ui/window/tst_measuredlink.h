#pragma once

#include <QObject>

// What the window records and shows is what was measured, against a
// controller on a pseudo-terminal: the link polls on while any dialog
// stands, a second without a reply records nothing, a value typed back is
// written, Escape writes nothing, and values no longer live look so.
class TestMeasuredLink : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void dialogsKeepTheLinkPolling_data();
    void dialogsKeepTheLinkPolling();
    void replaceQuestionKeepsTheLinkPolling();
    void closedDialogsAreGone();
    void commandIsNotOpenedTwice();
    void silentSecondsAreNotRecorded();
    void typedBackValueIsWritten();
    void escapeWritesNothing();
    void staleValuesLookSo_data();
    void staleValuesLookSo();
};
