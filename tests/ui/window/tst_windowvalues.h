#pragma once

#include <QObject>

// What the window shows against a controller on a pseudo-terminal: the
// reply of a write, a scanned box typed into, a silent controller and the
// writes that wait.
class TestWindowValues : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void writeReplyReachesTheBox_data();
    void writeReplyReachesTheBox();
    void scannedBoxCanBeTypedInto_data();
    void scannedBoxCanBeTypedInto();
    void silentControllerIsShown();
    void waitingWriteIsMarked();
};
