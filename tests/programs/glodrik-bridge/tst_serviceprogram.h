#pragma once

#include <QObject>

// glodrik-bridge's service port as a process, between the simulator and a
// technician's network port: refused without the owner's grant, granted
// with "glodrik-bridge --grant", the bridge's own polling stopped while
// the technician's requests pass and the day files go on from their
// replies, a second technician refused, the grant ended by the owner, the
// bridge polling again, and each step in the audit; the grant from Home
// Assistant's buttons (a retained press refused) and the session sensor; a
// grant that runs out ending the session and refusing the next.
class TestServiceProgram : public QObject {
    Q_OBJECT

private slots:
    void sessionWithTheOwnersGrant();
    void homeAssistantGrantsAndTheGrantRunsOut();
    void stoppingDuringASession();
};
