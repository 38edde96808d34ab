/*
 * Integration tests of the bridge service on loopback: each test starts the simulator on kCom in a
 * link folder of its own, a TBridgeService on that COM number with a grant, and a technician's
 * TApdComPort. That port is given the COM number of a network port registered in the process-wide
 * TNetworkPorts list and pointed at the bridge's service port. The tests check what the bridge
 * writes to its audit. They cover a program update through the download form that outlives the
 * grant, TLS with client certificates, and stalled TLS handshakes. Scope guards clear the shared
 * port list and the message box override when a test ends, whether it passes or fails.
 */
#include "tst_bridgeservice.h"

#include "bridgeservice.h"
#include "eapdexception.h"
#include "kolvosim.h"
#include "networkports.h"
#include "programfile.h"
#include "safefile.h"
#include "ser2net.h"
#include "tapdcomport.h"
#include "tdownloadform.h"
#include "testcertificates.h"
#include "testpty.h"
#include "tmessagebox.h"
#include "transact.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <thread>
#include <vector>

namespace {

// One COM number for the simulator and the bridge in every test; the link folder scope keeps the
// tests apart.
constexpr int kCom = 41;

// The returned number is what SetComNumber takes, so the com port opens the registered network
// port instead of a serial line.
int AddPort(const TNetworkPort& port) {
    return TNetworkPorts::Instance().Add(port);
}

TNetworkPort Plain(quint16 number) {
    TNetworkPort port;
    port.Name = QStringLiteral("Pannan");
    port.Host = QStringLiteral("127.0.0.1");
    port.Port = number;
    return port;
}

// The bridge with its service port in TLS, the server certificate and the
// client authority of `certificates`.
bool StartWithTls(TBridgeService& bridge, const TTestCertificates& certificates) {
    return bridge.Start(QStringLiteral("tls_cert = %1\ntls_key = %2\nclient_ca = %3\n")
                            .arg(certificates.Pem(QStringLiteral("server")),
                                 certificates.Key(QStringLiteral("server")),
                                 certificates.Pem(QStringLiteral("ca"))));
}

// The technician's port to the bridge's service port: in TLS trusting the
// authority, with `certificate` (none when empty), or plain.
TNetworkPort Technician(quint16 number, bool tls, const TTestCertificates& certificates,
                        const QString& certificate) {
    TNetworkPort far = Plain(number);
    far.Tls = tls;
    far.CaFile = tls ? certificates.Pem(QStringLiteral("ca")) : QString();
    // With an empty certificate no CertFile or KeyFile is set, so the "no certificate" row offers
    // the server nothing to check.
    if (!certificate.isEmpty()) {
        far.CertFile = certificates.Pem(certificate);
        far.KeyFile = certificates.Key(certificate);
    }
    return far;
}

} // namespace

// With "2s" the grant expires during the update on its own; with "1h" and ended true the owner's
// thread ends it after a second. In both rows the update takes longer than the grant.
void TestBridgeService::programUpdateOutlivesTheGrant_data() {
    QTest::addColumn<QString>("grant");
    QTest::addColumn<bool>("ended"); // the owner ends the grant a second into the update
    QTest::addColumn<QString>("told");
    QTest::newRow("the grant runs out")
        << "2s" << false << "the grant ran out during a program update";
    QTest::newRow("the owner ends the grant")
        << "1h" << true << "the owner ended the grant during a program update";
}

void TestBridgeService::programUpdateOutlivesTheGrant() {
    QFETCH(QString, grant);
    QFETCH(bool, ended);
    QFETCH(QString, told);
    ComLinkFolderScope links;
    QTemporaryDir dir;
    const QString records = dir.filePath(QStringLiteral("records.hex"));
    TKolvoSim simulator;
    // The boot loader mode writes each record it takes to `records`, one per line, which the test
    // counts below.
    QVERIFY(simulator.Start(
        kCom, {QStringLiteral("--bootloader"), QStringLiteral("--bl-output"), records}));
    TBridgeService bridge(kCom);
    QVERIFY(bridge.Start({}));
    const auto forget = qScopeGuard([] { TNetworkPorts::Instance().Clear(); });
    // 150 records: some seconds on the line, longer than the grant.
    const QString hex = dir.filePath(QStringLiteral("ny.hex"));
    QList<QByteArray> lines;
    // Addresses run 0, 16, … 149·16 = 2384, all below the form's limit of 16384, so every record
    // is sent.
    for (int i = 0; i < 150; ++i)
        lines << MakeHexRecord(i * 16, 0, QByteArray(16, char(i)));
    lines << QByteArray(":00000001FF");
    SaveWholeFile(hex, lines.join("\r\n") + "\r\n");
    // The grant comes before the download so that the service session is admitted.
    QCOMPARE(bridge.Grant(grant), 0);
    // The update waits without the event loop: the owner's end comes from
    // a thread, as from another terminal.
    std::thread owner;
    if (ended)
        owner = std::thread([&bridge] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
            bridge.Grant(QStringLiteral("0"));
        });
    // Declared after the bridge, so it is destroyed first: the thread, which holds the bridge by
    // reference, is joined before the bridge goes. Destroying a joinable std::thread would call
    // std::terminate.
    const auto join = qScopeGuard([&owner] {
        if (owner.joinable())
            owner.join();
    });

    QStringList shown;
    // Answers every box at once and keeps its text, so nothing blocks and the test can count the
    // messages.
    TMessageBox::Override = [&](TMessageBox::TKind, const QString& text, bool) {
        shown << text;
        return true;
    };
    const auto restore = qScopeGuard([] { TMessageBox::Override = nullptr; });
    // The form deletes itself after a successful download; QPointer turns null instead of
    // dangling.
    QPointer<TDownLoadForm> form(new TDownLoadForm);
    form->ApdComPort1->SetComNumber(quint16(AddPort(Plain(bridge.Port()))));
    form->FAddressLimit = 16384;
    form->LoadProgramFile(hex);
    form->show();
    // Runs the whole download before returning, so the single message is already there.
    form->ButtonStartClick();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().contains(u"Programmering Ok"), qPrintable(shown.first()));
    QTRY_VERIFY(form.isNull());
    // Every record reached the boot loader.
    QTRY_VERIFY(QFile::exists(records));
    // 150 data records plus the end record: 151 lines.
    QTRY_COMPARE(FileBytes(records).count('\n'), qsizetype(lines.size()));
    QTRY_VERIFY_WITH_TIMEOUT(bridge.Audit().contains(u"service session ended"), 5000);
    const QString audit = bridge.Audit();
    for (const QString& line : {QStringLiteral("program update begun through the service port"),
                                told, QStringLiteral("program update ended: ok")})
        QVERIFY2(audit.contains(line), qPrintable(line + u'\n' + audit));
    // The update ended before the session did, so losing the grant did not cut it short.
    QVERIFY(audit.indexOf(u"program update ended: ok") < audit.indexOf(u"service session ended"));
}

void TestBridgeService::tlsWithClientCertificates_data() {
    QTest::addColumn<bool>("tls");
    QTest::addColumn<QString>("certificate"); // the technician's, or none
    QTest::addColumn<QString>("refusal");     // in the message; empty: it works
    QTest::addColumn<QString>("audited");     // in the audit
    QTest::newRow("the technician's certificate")
        << true << "client" << QString() << "service session began: client (127.0.0.1)";
    QTest::newRow("no certificate")
        << true << QString() << QString::fromUtf8("TLS vägrades") << "service refused 127.0.0.1";
    QTest::newRow("a stranger's certificate")
        << true << "stranger" << QString::fromUtf8("TLS vägrades") << "service refused 127.0.0.1";
    QTest::newRow("plain TCP") << false << QString() << QString::fromUtf8("kräver den TLS?")
                               << "service refused 127.0.0.1";
}

void TestBridgeService::tlsWithClientCertificates() {
    QFETCH(bool, tls);
    QFETCH(QString, certificate);
    QFETCH(QString, refusal);
    QFETCH(QString, audited);
    ComLinkFolderScope links;
    TKolvoSim simulator;
    QVERIFY(simulator.Start(kCom));
    TTestCertificates certificates;
    QVERIFY2(certificates.Make(), qPrintable(certificates.Error()));
    TBridgeService bridge(kCom);
    QVERIFY(StartWithTls(bridge, certificates));
    QCOMPARE(bridge.Grant(QStringLiteral("1h")), 0);
    const auto forget = qScopeGuard([] { TNetworkPorts::Instance().Clear(); });
    TApdComPort technician;
    technician.AutoOpen = false;
    // With AutoOpen off, the port opens only inside the try, so a refused connection arrives as an
    // EAPDException whose message the row expects.
    technician.SetComNumber(
        quint16(AddPort(Technician(bridge.Port(), tls, certificates, certificate))));
    QString message;
    try {
        technician.SetOpen(true);
        // A reply beginning with 'V' shows the line reached the simulator through the bridge.
        if (Transact(technician, " RV\r").startsWith('V'))
            message = QStringLiteral("ok");
    } catch (const EAPDException& error) {
        message = error.Message();
    }
    if (refusal.isEmpty())
        QCOMPARE(message, QStringLiteral("ok"));
    else
        QVERIFY2(message.contains(refusal), qPrintable(message));
    // A refusal may be audited after the technician has already given up, so this waits for it.
    QTRY_VERIFY2_WITH_TIMEOUT(bridge.Audit().contains(audited), qPrintable(bridge.Audit()), 12000);
    // A refused connection never became a session.
    if (!refusal.isEmpty())
        QVERIFY2(!bridge.Audit().contains(u"service session began"), qPrintable(bridge.Audit()));
}

void TestBridgeService::stalledHandshakesKeepNobodyOut() {
    ComLinkFolderScope links;
    TKolvoSim simulator;
    QVERIFY(simulator.Start(kCom));
    TTestCertificates certificates;
    QVERIFY2(certificates.Make(), qPrintable(certificates.Error()));
    TBridgeService bridge(kCom);
    QVERIFY(StartWithTls(bridge, certificates));
    QCOMPARE(bridge.Grant(QStringLiteral("1h")), 0);
    // Nine strangers begin a handshake and stop half way: the first of them
    // makes room for the ninth.
    const QString pushedOut = QStringLiteral("not through the TLS handshake before 8 newer");
    std::vector<std::unique_ptr<QTcpSocket>> stalled;
    // Each sends three bytes and nothing more, so its handshake never completes.
    for (int i = 0; i < 9; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, bridge.Port());
        QVERIFY(socket->waitForConnected(5000));
        socket->write("\x16\x03\x01", 3);
        QVERIFY(socket->waitForBytesWritten(5000));
        stalled.push_back(std::move(socket));
    }
    // The ninth pending handshake makes the bridge drop the oldest, as the audit text with 8 newer
    // says.
    QVERIFY(stalled.front()->waitForDisconnected(5000));
    QTRY_COMPARE_WITH_TIMEOUT(bridge.Audit().count(pushedOut), 1, 5000);

    // With eight still hanging, the technician gets in all the same.
    const auto forget = qScopeGuard([] { TNetworkPorts::Instance().Clear(); });
    TApdComPort technician;
    technician.AutoOpen = false;
    technician.SetComNumber(
        quint16(AddPort(Technician(bridge.Port(), true, certificates, QStringLiteral("client")))));
    technician.SetOpen(true);
    QVERIFY(Transact(technician, " RV\r").startsWith('V'));
    // The technician's connection is the tenth, pushing out the second stalled one; its handshake
    // still goes through.
    QCOMPARE(bridge.Audit().count(pushedOut), 2);
    QVERIFY(stalled[1]->waitForDisconnected(5000));
}
