#pragma once

#include <QObject>

// "Spara Parametrar" and "Ladda Parametrar" in the window: a file loaded,
// a missing one announced, refusing values never read, the saved file,
// reading afresh while connected, the real save dialog's extension, and a
// file that changes nothing.
class TestParameterCommands : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void loadsParameterFile();
    void missingParameterFileIsAnnounced();
    void saveRefusesValuesNeverRead();
    void savedFileLoadsIntoOtherValues();
    void saveReadsAfreshWhileConnected();
    void saveDialogAddsTheExtension();
    void fileThatChangesNothingSaysSo();
};
