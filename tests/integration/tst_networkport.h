#pragma once

#include <QObject>

// A network port against real far ends: the link's port through ser2net
// to the simulator (requests and their replies, a write read back), a
// connection the far end ends taken as a lost line with its cause, the
// failures to connect, each with its cause in Swedish, and TLS with
// certificates made by openssl: trusted both ways, and each refusal.
class TestNetworkPort : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void transactionsThroughSer2net();
    void farEndGoneIsALostLine();
    void openFailuresNameTheirCause_data();
    void openFailuresNameTheirCause();
    void aNewNumberWhileConnecting();
    void tls_data();
    void tls();
};
