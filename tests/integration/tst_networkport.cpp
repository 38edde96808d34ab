#include "tst_networkport.h"

#include "delayrelay.h"
#include "eapdexception.h"
#include "eventtimer.h"
#include "networkports.h"
#include "servedsimulator.h"
#include "tapdcomport.h"
#include "testcertificates.h"
#include "transact.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QThread>

#include <memory>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kSimulatorCom = 46;

std::unique_ptr<TServedSimulator> served;
TSer2net* ser2net = nullptr;

int AddPort(const QString& host, quint16 number) {
    TNetworkPort port;
    port.Name = QStringLiteral("Pannan");
    port.Host = host;
    port.Port = number;
    return TNetworkPorts::Instance().Add(port);
}

} // namespace

void TestNetworkPort::init() {
    served = std::make_unique<TServedSimulator>();
    ser2net = &served->ser2net;
    QVERIFY(served->Start(kSimulatorCom));
}

void TestNetworkPort::cleanup() {
    served->ser2net.Stop();
    QVERIFY(served->simulator.Stop());
    served.reset();
    TNetworkPorts::Instance().Clear();
}

void TestNetworkPort::transactionsThroughSer2net() {
    TApdComPort port;
    port.AutoOpen = false;
    port.SetComNumber(quint16(AddPort(QStringLiteral("127.0.0.1"), ser2net->Port())));
    port.SetOpen(true);
    QCOMPARE(port.DevicePath(), QStringLiteral("127.0.0.1:%1").arg(ser2net->Port()));
    for (int i = 0; i < 20; ++i)
        QVERIFY(Transact(port, " RV\r").startsWith('V'));
    QCOMPARE(Transact(port, " WU02BC\r"), QByteArray("U02BC"));
    QCOMPARE(Transact(port, " RU\r"), QByteArray("U02BC"));
    port.SetOpen(false);
    QVERIFY(!port.Open());
    // Opened again, it works as before.
    port.SetOpen(true);
    QCOMPARE(Transact(port, " RU\r"), QByteArray("U02BC"));
}

void TestNetworkPort::farEndGoneIsALostLine() {
    TApdComPort port;
    port.AutoOpen = false;
    port.SetComNumber(quint16(AddPort(QStringLiteral("127.0.0.1"), ser2net->Port())));
    port.SetOpen(true);
    QVERIFY(Transact(port, " RV\r").startsWith('V'));
    ser2net->Stop(true);
    QString message;
    const QDeadlineTimer deadline(5000);
    while (message.isEmpty() && !deadline.hasExpired()) {
        try {
            port.ProcessCommunications();
            port.CharReady();
        } catch (const EAPDException& error) {
            message = error.Message();
        }
        QThread::msleep(5);
    }
    QCOMPARE(message, QString::fromUtf8("Förbindelsen genom Pannan (127.0.0.1:%1) bröts: "
                                        "fjärränden stängde förbindelsen")
                          .arg(ser2net->Port()));
    // Every further use fails the same way until the port is closed.
    QVERIFY_THROWS_EXCEPTION(EAPDException, port.PutString(" RV\r"));
    port.SetOpen(false);
}

void TestNetworkPort::openFailuresNameTheirCause_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("far");
    QTest::addColumn<QString>("cause");
    QTest::newRow("nobody listens")
        << "127.0.0.1"
        << "none" << QString::fromUtf8("värden 127.0.0.1 tog inte emot");
    QTest::newRow("no such host") << "nosuchhost.invalid"
                                  << "none" << QString::fromUtf8("hittades inte");
    QTest::newRow("a listener that speaks no telnet")
        << "127.0.0.1"
        << "silent" << QString::fromUtf8("svarar inte som en nätverksport (RFC 2217)");
    QTest::newRow("a listener that closes at once")
        << "127.0.0.1"
        << "closing" << QString::fromUtf8("fjärränden stängde förbindelsen");
    QTest::newRow("a far end that refuses and says why")
        << "127.0.0.1"
        << "refusing" << QString::fromUtf8("andra änden vägrade: Ägaren har inte gett tillåtelse");
}

void TestNetworkPort::openFailuresNameTheirCause() {
    QFETCH(QString, host);
    QFETCH(QString, far);
    QFETCH(QString, cause);
    // The open waits without the event loop: a far end of the test's own
    // answers from a thread of its own (the kernel accepts for it).
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    QVERIFY(listener >= 0);
    const auto closeListener = qScopeGuard([listener] { ::close(listener); });
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    QVERIFY(::bind(listener, reinterpret_cast<sockaddr*>(&address), length) == 0);
    QVERIFY(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0);
    const quint16 number = ntohs(address.sin_port);
    std::thread answering;
    if (far != u"none") {
        QVERIFY(::listen(listener, 4) == 0);
        if (far == u"closing" || far == u"refusing")
            // Twice: the open that waits, then the one made in the background.
            answering = std::thread([listener, refusing = far == u"refusing"] {
                for (int time = 0; time < 2; ++time) {
                    const int connection = ::accept(listener, nullptr, nullptr);
                    if (connection < 0)
                        return;
                    if (refusing) {
                        // The com-port option refused, the reason as data, a bell
                        // and a line end among it.
                        const QByteArray refusal =
                            QByteArray("\xFF\xFE\x2C") +
                            QString::fromUtf8("Ägaren har inte gett tillåtelse\a\r\n").toUtf8();
                        [[maybe_unused]] const auto sent =
                            ::write(connection, refusal.constData(), size_t(refusal.size()));
                    }
                    ::close(connection);
                }
            });
    }
    const auto join = qScopeGuard([&answering] {
        if (answering.joinable())
            answering.join();
    });
    TApdComPort port;
    port.AutoOpen = false;
    port.SetComNumber(quint16(AddPort(host, number)));
    QString message;
    try {
        port.SetOpen(true);
    } catch (const EAPDException& error) {
        message = error.Message();
    }
    QVERIFY2(message.startsWith(QStringLiteral("Kan inte ansluta till Pannan (")) &&
                 message.contains(cause),
             qPrintable(message));
    QVERIFY(!port.Open());

    // Made in the background, as the window makes it: the same cause, told once.
    TApdComPort background;
    background.AutoOpen = false;
    background.SetComNumber(port.ComNumber());
    QSignalSpy ended(&background, &TApdComPort::OpenEnded);
    QString told;
    try {
        QVERIFY(!background.BeginOpen());
        QVERIFY(background.Opening());
        QVERIFY(ended.wait(10000));
        told = ended.first().first().toString();
    } catch (const EAPDException& error) {
        told = error.Message(); // failed before any waiting
    }
    QCOMPARE(told, message);
    QVERIFY(!background.Open() && !background.Opening());
    QTest::qWait(100);
    QVERIFY(ended.size() <= 1);
}

void TestNetworkPort::aNewNumberWhileConnecting() {
    // The first far end takes the connection and never answers; the second
    // is a host that does not exist.
    // These opens run in the event loop: a listener of Qt's own serves.
    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost));
    TNetworkPort silent;
    silent.Name = QStringLiteral("Tyst");
    silent.Host = QStringLiteral("127.0.0.1");
    silent.Port = listener.serverPort();
    TNetworkPort missing;
    missing.Name = QStringLiteral("Borta");
    missing.Host = QStringLiteral("nosuchhost.invalid");
    missing.Port = 4001;
    TApdComPort port;
    port.AutoOpen = false;
    port.SetComNumber(quint16(TNetworkPorts::Instance().Add(silent)));
    QSignalSpy ended(&port, &TApdComPort::OpenEnded);
    QVERIFY(!port.BeginOpen());
    // A new number: the connection is made to it instead, and only it is told of.
    port.SetComNumber(quint16(TNetworkPorts::Instance().Add(missing)));
    QVERIFY(ended.wait(10000));
    QTest::qWait(100);
    QCOMPARE(ended.size(), 1);
    QVERIFY2(ended.first().first().toString().startsWith(u"Kan inte ansluta till Borta"),
             qPrintable(ended.first().first().toString()));
    // And no number at all: told at once that none is chosen.
    port.SetComNumber(quint16(TNetworkPorts::Instance().NumberOf(QStringLiteral("Tyst"))));
    QVERIFY(!port.BeginOpen());
    ended.clear();
    port.SetComNumber(0);
    QVERIFY(ended.wait(5000));
    QCOMPARE(ended.size(), 1);
    QVERIFY(!ended.first().first().toString().isEmpty());
    QVERIFY(!port.Opening());
}

void TestNetworkPort::tls_data() {
    QTest::addColumn<bool>("clients");        // the far end requires a client's certificate
    QTest::addColumn<bool>("tls");            // the port asks for TLS
    QTest::addColumn<QString>("ca");          // the authority the port trusts
    QTest::addColumn<QString>("certificate"); // the port's own, or none
    QTest::addColumn<QString>("refusal");     // part of the message; empty: it works
    QTest::newRow("both ends trusted") << true << true << "ca"
                                       << "client" << QString();
    QTest::newRow("no client certificate asked") << false << true << "ca" << QString() << QString();
    QTest::newRow("no client certificate given")
        << true << true << "ca" << QString() << QString::fromUtf8("TLS vägrades");
    QTest::newRow("a stranger's certificate") << true << true << "ca"
                                              << "stranger" << QString::fromUtf8("TLS vägrades");
    QTest::newRow("a far end of an unknown authority")
        << false << true << "other-ca" << QString() << QString::fromUtf8("TLS vägrades: ");
    QTest::newRow("plain TCP to a TLS port")
        << false << false << QString() << QString()
        << QString::fromUtf8("utan att svara som en nätverksport (kräver den TLS?)");
}

void TestNetworkPort::tls() {
    QFETCH(bool, clients);
    QFETCH(bool, tls);
    QFETCH(QString, ca);
    QFETCH(QString, certificate);
    QFETCH(QString, refusal);
    TTestCertificates certificates;
    QVERIFY2(certificates.Make(), qPrintable(certificates.Error()));
    TDelayRelay far(QHostAddress::LocalHost, ser2net->Port(), std::chrono::milliseconds(0),
                    certificates.Server(clients));
    TNetworkPort port;
    port.Name = QStringLiteral("Pannan");
    port.Host = QStringLiteral("127.0.0.1");
    port.Port = far.Port();
    port.Tls = tls;
    if (!ca.isEmpty())
        port.CaFile = certificates.Pem(ca);
    if (!certificate.isEmpty()) {
        port.CertFile = certificates.Pem(certificate);
        port.KeyFile = certificates.Key(certificate);
    }
    TApdComPort line;
    line.AutoOpen = false;
    line.SetComNumber(quint16(TNetworkPorts::Instance().Add(port)));
    QString message;
    try {
        line.SetOpen(true);
        // A refusal of the client's certificate may come after the
        // client's side of the handshake: the first exchange meets it.
        if (Transact(line, " RV\r").startsWith('V'))
            message = QStringLiteral("ok");
    } catch (const EAPDException& error) {
        message = error.Message();
    }
    if (refusal.isEmpty())
        QCOMPARE(message, QStringLiteral("ok"));
    else
        QVERIFY2(message.contains(refusal), qPrintable(message));
    line.SetOpen(false);

    // Made in the background, as the window makes it: the same outcome.
    QSignalSpy ended(&line, &TApdComPort::OpenEnded);
    QString told;
    try {
        if (!line.BeginOpen()) {
            QVERIFY(ended.wait(10000));
            told = ended.first().first().toString();
        }
        if (told.isEmpty() && Transact(line, " RV\r").startsWith('V'))
            told = QStringLiteral("ok");
    } catch (const EAPDException& error) {
        told = error.Message();
    }
    if (refusal.isEmpty())
        QCOMPARE(told, QStringLiteral("ok"));
    else
        QVERIFY2(told.contains(refusal), qPrintable(told));
    QVERIFY(ended.size() <= 1);
}
