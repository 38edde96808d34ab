// What a stranger may send to the bridge's service port: a real port on
// loopback, plain or TLS with client certificates, taking the input's bytes
// from a real connection. The first byte chooses how:
//   0  plain port, a session admitted: the bytes are the technician's telnet
//   1  plain port, no grant: the bytes come after the refusal
//   2  TLS port: the bytes as they are, garbage before (or instead of) TLS
//   3  TLS port: a handshake with the technician's certificate, the bytes
//      inside it
// and the size of the pieces they come in. Whatever comes: no session
// without a grant or without a certificate the authority signed, never
// more data for the line than came, the program update watched from the
// bytes as the bridge does, and every session ended when the client goes.

#include "fuzzsupport.h"
#include "relayedupdate.h"
#include "serviceport.h"
#include "testcertificates.h"

#include <QFile>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpSocket>

#include <cstdint>
#include <memory>

namespace {

struct TPorts {
    TTestCertificates Certificates;
    bool Granted = true;
    qint64 ForTheLine = 0; // the technician's bytes handed to the line
    int Sessions = 0;
    TRelayedUpdate Update;
    std::unique_ptr<TServicePort> Plain;
    std::unique_ptr<TServicePort> Tls;
};

TPorts& Ports() {
    static TPorts* ports = [] {
        StartFuzzApplication();
        auto* made = new TPorts;
        FUZZ_CHECK(made->Certificates.Make());
        const auto admit = [made] {
            return made->Granted ? QString() : QStringLiteral("no grant");
        };
        const auto audit = [](const QString&) {};
        const auto watch = [made](TServicePort& port) {
            port.OnBegin = [made] { ++made->Sessions; };
            port.OnData = [made](const QByteArray& bytes) {
                made->ForTheLine += bytes.size();
                made->Update.Sent(bytes, TRelayedUpdate::TClock::now());
            };
            port.OnEnd = [made] { made->Update.Abandon(QStringLiteral("the session ended")); };
        };
        TBridgeConfig::TService plain;
        plain.Address = QStringLiteral("127.0.0.1");
        made->Plain = std::make_unique<TServicePort>(plain, admit, audit);
        TBridgeConfig::TService tls = plain;
        tls.TlsCert = made->Certificates.Pem(QStringLiteral("server"));
        tls.TlsKey = made->Certificates.Key(QStringLiteral("server"));
        tls.ClientCa = made->Certificates.Pem(QStringLiteral("ca"));
        made->Tls = std::make_unique<TServicePort>(tls, admit, audit);
        FUZZ_CHECK(made->Plain->Listen());
        FUZZ_CHECK(made->Tls->Listen());
        watch(*made->Plain);
        watch(*made->Tls);
        return made;
    }();
    return *ports;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    TPorts& ports = Ports();
    const int mode = data[0] & 3;
    const qsizetype piece = 1 + data[1];
    const QByteArray input(reinterpret_cast<const char*>(data) + 2, qsizetype(size) - 2);
    TServicePort& port = mode < 2 ? *ports.Plain : *ports.Tls;
    ports.Granted = mode != 1;
    ports.ForTheLine = 0;
    const int sessionsBefore = ports.Sessions;

    QSslSocket client;
    // Seen as they happen: a refusal may close the connection in the same
    // turn of the loop that made it.
    bool reached = false;
    QObject::connect(&client, mode == 3 ? &QSslSocket::encrypted : &QSslSocket::connected,
                     [&reached] { reached = true; });
    if (mode == 3) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(
            QSslCertificate::fromPath(ports.Certificates.Pem(QStringLiteral("ca"))));
        tls.setLocalCertificate(
            QSslCertificate::fromPath(ports.Certificates.Pem(QStringLiteral("client"))).value(0));
        QFile key(ports.Certificates.Key(QStringLiteral("client")));
        FUZZ_CHECK(key.open(QIODevice::ReadOnly));
        tls.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec));
        client.setSslConfiguration(tls);
        client.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port.Port());
        FUZZ_CHECK(RunEventsUntil([&] { return reached; }, 5000));
    } else {
        client.connectToHost(QHostAddress::LocalHost, port.Port());
        FUZZ_CHECK(RunEventsUntil([&] { return reached; }, 5000));
    }
    if (mode == 0 || mode == 3)
        FUZZ_CHECK(RunEventsUntil([&] { return ports.Sessions > sessionsBefore; }, 5000));
    for (qsizetype at = 0; at < input.size() && client.state() == QAbstractSocket::ConnectedState;
         at += piece) {
        client.write(input.mid(at, piece));
        RunEventsUntil([&] { return client.bytesToWrite() == 0; }, 1000);
        RunEventsOnce();
    }
    // What came is taken in before the client goes.
    RunEventsUntil([] { return false; }, 2);
    client.readAll();

    // A session only with a grant and, at the TLS port, a certificate.
    if (mode == 1 || mode == 2)
        FUZZ_CHECK(ports.Sessions == sessionsBefore);
    if (mode == 0 || mode == 3)
        FUZZ_CHECK(ports.Sessions == sessionsBefore + 1);
    // Never more for the line than came: telnet only takes away.
    FUZZ_CHECK(ports.ForTheLine <= input.size());

    client.abort();
    FUZZ_CHECK(RunEventsUntil([&] { return !port.InSession(); }, 5000));
    // Nothing of the connection stays behind: memory stays bounded.
    FUZZ_CHECK(RunEventsUntil(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return port.findChildren<QTcpSocket*>().isEmpty() && port.Handshakes() == 0;
        },
        5000));
    return 0;
}
