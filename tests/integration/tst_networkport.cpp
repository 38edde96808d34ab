#include "tst_networkport.h"

#include "eapdexception.h"
#include "eventtimer.h"
#include "networkports.h"
#include "servedsimulator.h"
#include "tapdcomport.h"

#include <QScopeGuard>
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

// One request and its reply, as the link's transaction collects it.
QByteArray Transact(TApdComPort& port, const QByteArray& frame) {
    port.PutString(frame);
    EventTimer timer;
    NewTimerSecs(timer, 1);
    QByteArray text;
    do {
        port.ProcessCommunications();
        if (port.CharReady()) {
            const char c = port.GetChar();
            if (c == '\r')
                return text;
            if (c == ' ')
                text.clear();
            else
                text += c;
        } else {
            QThread::msleep(1);
        }
    } while (!TimerExpired(timer));
    return QByteArray("<no reply>");
}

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
        if (far == u"closing")
            answering = std::thread([listener] {
                const int connection = ::accept(listener, nullptr, nullptr);
                if (connection >= 0)
                    ::close(connection);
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
}
