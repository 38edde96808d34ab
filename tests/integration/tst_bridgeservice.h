#pragma once

#include <QObject>

// The window's network port against glodrik-bridge's service port, the
// bridge in a process of its own between it and the simulator: a program
// update through the bridge that outlives the owner's grant and is not
// cut, and TLS with client certificates made by openssl (the technician's
// taken; none, a stranger's and plain TCP refused, each audited), and
// connections left hanging in their handshake pushed out by newer ones, so
// that they keep no technician out.
class TestBridgeService : public QObject {
    Q_OBJECT

private slots:
    void programUpdateOutlivesTheGrant_data();
    void programUpdateOutlivesTheGrant();
    void tlsWithClientCertificates_data();
    void tlsWithClientCertificates();
    void stalledHandshakesKeepNobodyOut();
};
