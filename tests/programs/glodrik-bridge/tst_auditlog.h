#pragma once

#include <QObject>

// The audit of the remote commands in a folder of the test's own: what a
// flood leaves out and when that is told, the file's cap, the characters it
// escapes, and a file that cannot be written.
class TestAuditLog : public QObject {
    Q_OBJECT

private slots:
    void leftOutAreToldWhenTheMinuteEnds();
    void fileIsRotatedAtItsCap();
    void charactersAreEscaped_data();
    void charactersAreEscaped();
    void failedWriteIsTold();
};
