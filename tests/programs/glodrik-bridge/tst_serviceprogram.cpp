#include "tst_serviceprogram.h"

#include "eapdexception.h"
#include "eventtimer.h"
#include "networkports.h"
#include "programfixture.h"
#include "tapdcomport.h"
#include "transact.h"

#include <QDate>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTest>
#include <QThread>

#include <pwd.h>
#include <unistd.h>

namespace {

// The message of opening `port`; "ok" when it opens.
QString OpenMessage(TApdComPort& port) {
    try {
        port.SetOpen(true);
        return QStringLiteral("ok");
    } catch (const EAPDException& error) {
        return error.Message();
    }
}

// `named`: the name the command line gives (the user a sudo was for).
int Grant(ProgramFixture& f, const QString& duration, QString& output,
          const QString& named = QStringLiteral("root")) {
    QProcess grant;
    QProcessEnvironment environment = f.bridge.processEnvironment();
    environment.insert(QStringLiteral("SUDO_USER"), named);
    grant.setProcessEnvironment(environment);
    grant.start(QStringLiteral(GLODRIK_BRIDGE_PATH),
                {QStringLiteral("--grant"), duration, QStringLiteral("--config"),
                 f.folder.filePath(QStringLiteral("bridge.conf"))});
    if (!grant.waitForFinished(10000))
        return -1;
    output = QString::fromUtf8(grant.readAllStandardOutput() + grant.readAllStandardError());
    return grant.exitCode();
}

// The bridge with a service port on loopback and its control socket in
// the test's folder; the port's number.
quint16 StartWithServicePort(ProgramFixture& f, const QString& write = {}) {
    const quint16 servicePort = FreePort();
    f.Extra = QStringLiteral("[service]\nlisten = 127.0.0.1:%1\n").arg(servicePort);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GLODRIK_BRIDGE_CONTROL_DIR"), f.folder.path());
    f.bridge.setProcessEnvironment(environment);
    return f.StartBridge(write) ? servicePort : 0;
}

// A technician's network port to the service port.
int TechnicianPort(quint16 servicePort) {
    TNetworkPort far;
    far.Name = QStringLiteral("Pannan");
    far.Host = QStringLiteral("127.0.0.1");
    far.Port = servicePort;
    return TNetworkPorts::Instance().Add(far);
}

// The message of the first use of a port whose line is lost.
QString LostMessage(TApdComPort& port) {
    QString lost;
    const QDeadlineTimer deadline(5000);
    while (lost.isEmpty() && !deadline.hasExpired()) {
        try {
            port.ProcessCommunications();
            port.CharReady();
        } catch (const EAPDException& error) {
            lost = error.Message();
        }
        QThread::msleep(5);
    }
    return lost;
}

} // namespace

void TestServiceProgram::sessionWithTheOwnersGrant() {
    ProgramFixture f;
    QVERIFY(f.simulator.Started());
    const quint16 servicePort = StartWithServicePort(f);
    QVERIFY(servicePort != 0);
    QString log;
    QTRY_VERIFY_WITH_TIMEOUT((log += f.BridgeLog()).contains(u"the controller answers"), 15000);
    QVERIFY2(log.contains(QStringLiteral("service port on 127.0.0.1:%1").arg(servicePort)),
             qPrintable(log));
    const QString audit = f.Archive() + QStringLiteral("/audit.log");
    // Every point read once: the day files have rows.
    const QString csv =
        f.Archive() + u'/' + QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(".csv");
    QTRY_VERIFY_WITH_TIMEOUT(FileBytes(csv).count('\n') >= 3, 15000);

    const int number = TechnicianPort(servicePort);
    const auto forget = qScopeGuard([] { TNetworkPorts::Instance().Clear(); });
    TApdComPort technician;
    technician.AutoOpen = false;
    technician.SetComNumber(quint16(number));

    // Without the owner's grant: refused, told and audited.
    QVERIFY2(
        OpenMessage(technician)
            .endsWith(QString::fromUtf8("andra änden vägrade: ägaren har inte gett tillåtelse till "
                                        "service")),
        qPrintable(OpenMessage(technician)));
    QTRY_VERIFY(QString::fromUtf8(FileBytes(audit)).contains(u"service refused 127.0.0.1"));

    // The owner grants: the technician's requests pass, the bridge's stop.
    QString output;
    QCOMPARE(Grant(f, QStringLiteral("2h"), output, QStringLiteral("anna")), 0);
    QVERIFY2(output.startsWith(u"service granted until "), qPrintable(output));
    QCOMPARE(OpenMessage(technician), QStringLiteral("ok"));
    const qsizetype before = f.simulator.Received().size();
    const qsizetype rowsBefore = FileBytes(csv).count('\n');
    QElapsedTimer session;
    session.start();
    int answered = 0, asked = 0;
    QByteArrayList odd;
    while (session.elapsed() < 3000) {
        const QByteArray reply = Transact(technician, " RC\r");
        ++asked;
        if (reply.startsWith('C'))
            ++answered;
        else
            odd << reply;
    }
    QVERIFY2(answered == asked, qPrintable(QStringLiteral("%1 of %2: %3")
                                               .arg(answered)
                                               .arg(asked)
                                               .arg(QString::fromLatin1(odd.join('|')))));
    QCOMPARE(Transact(technician, " WU02BC\r"), QByteArray("U02BC"));
    // Every frame the controller got in the session was the technician's.
    QStringList during = f.simulator.Received().mid(before);
    during.removeAll(QStringLiteral("\" RC\\r\""));
    during.removeAll(QStringLiteral("\" WU02BC\\r\""));
    QVERIFY2(during.size() <= 1, qPrintable(during.join(u' '))); // one of the bridge's under way
    // The day files go on from the replies that passed.
    QVERIFY2(FileBytes(csv).count('\n') >= rowsBefore + 2,
             qPrintable(QString::number(FileBytes(csv).count('\n') - rowsBefore)));
    // A second technician is refused while the first is connected.
    TApdComPort second;
    second.AutoOpen = false;
    second.SetComNumber(quint16(number));
    QVERIFY2(OpenMessage(second).endsWith(
                 QString::fromUtf8("andra änden vägrade: en annan tekniker är redan ansluten")),
             qPrintable(OpenMessage(second)));

    // The owner ends the grant: the session ends, the bridge polls again.
    QCOMPARE(Grant(f, QStringLiteral("0"), output), 0);
    QVERIFY(!LostMessage(technician).isEmpty());
    const qsizetype afterSession = f.simulator.Received().size();
    QTRY_VERIFY_WITH_TIMEOUT(f.simulator.Received().size() > afterSession + 20, 5000);
    const QString audited = QString::fromUtf8(FileBytes(audit));
    // Who granted is the account at the socket's other end, not a name the
    // command line may give as it likes.
    const QString account = QString::fromLocal8Bit(::getpwuid(::getuid())->pw_name);
    for (const QString& line :
         {QStringLiteral(" by %1 (named anna)").arg(account),
          QStringLiteral("service grant ended by %1\n").arg(account),
          QStringLiteral("service session began: 127.0.0.1"),
          QStringLiteral("service write TempSet "), QStringLiteral(" -> 700 (127.0.0.1:"),
          QStringLiteral("service refused 127.0.0.1"), QStringLiteral("service grant ended by"),
          QStringLiteral("service session ended: 127.0.0.1")})
        QVERIFY2(audited.contains(line), qPrintable(line + u'\n' + audited));
}

void TestServiceProgram::homeAssistantGrantsAndTheGrantRunsOut() {
    ProgramFixture f;
    QVERIFY(f.simulator.Started());
    TMqttProbe probe(f.broker);
    QVERIFY(probe.WaitReady());
    const quint16 servicePort = StartWithServicePort(f, QStringLiteral("TempSet = 50..85"));
    QVERIFY(servicePort != 0);
    const QString session = kBase + QStringLiteral("/state/session");
    QVERIFY2(probe.WaitForPayload(session, QString::fromUtf8("stängd").toUtf8(), 20000),
             qPrintable(f.BridgeLog()));

    // A retained press is refused; a press grants two hours; the other ends it.
    const QString grant = kBase + QStringLiteral("/set/service_tillat");
    probe.Client().Publish(grant, "PRESS", true, 1);
    QVERIFY(probe.WaitFor(grant + QStringLiteral("/result"), [](const TMqttProbe::TReceived& m) {
        return m.Payload.contains("retained command");
    }));
    probe.Client().Publish(grant, "", true, 1); // the retained press taken off the broker
    probe.Client().Publish(grant, "PRESS", false, 1);
    QVERIFY(probe.WaitFor(session, [](const TMqttProbe::TReceived& m) {
        return m.Payload.startsWith(QString::fromUtf8("tillåten, 2 h 0 min kvar").toUtf8()) ||
               m.Payload.startsWith(QString::fromUtf8("tillåten, 1 h 59 min kvar").toUtf8());
    }));
    probe.Client().Publish(kBase + QStringLiteral("/set/service_avsluta"), "PRESS", false, 1);
    QVERIFY(probe.WaitFor(session, [](const TMqttProbe::TReceived& m) {
        return m.Payload == QString::fromUtf8("stängd").toUtf8();
    }));

    // A grant of a few seconds: the session ends when it runs out, the next
    // is refused for it, and the bridge polls again.
    QString output;
    QCOMPARE(Grant(f, QStringLiteral("4s"), output), 0);
    const auto forget = qScopeGuard([] { TNetworkPorts::Instance().Clear(); });
    TApdComPort technician;
    technician.AutoOpen = false;
    technician.SetComNumber(quint16(TechnicianPort(servicePort)));
    QCOMPARE(OpenMessage(technician), QStringLiteral("ok"));
    QVERIFY(probe.WaitFor(session, [](const TMqttProbe::TReceived& m) {
        return m.Payload.startsWith("127.0.0.1:");
    }));
    QVERIFY(Transact(technician, " RV\r").startsWith('V'));
    // The topics move with what the technician reads and writes.
    QCOMPARE(Transact(technician, " WU02BC\r"), QByteArray("U02BC"));
    QVERIFY(probe.WaitForPayload(kBase + QStringLiteral("/state/tempset"), "700", 3000));
    // A write from Home Assistant is refused while the technician holds the line.
    probe.Client().Publish(kBase + QStringLiteral("/set/tempset"), "72", false, 1);
    QVERIFY(probe.WaitFor(kBase + QStringLiteral("/set/tempset/result"),
                          [](const TMqttProbe::TReceived& m) {
                              return m.Payload.contains("a service session holds the line");
                          }));
    const QString lost = LostMessage(technician);
    QVERIFY2(lost.contains(QString::fromUtf8("bröts")), qPrintable(lost));
    technician.SetOpen(false);
    QVERIFY2(OpenMessage(technician)
                 .endsWith(QString::fromUtf8("ägarens tillåtelse till service har gått ut")),
             qPrintable(OpenMessage(technician)));
    const qsizetype afterSession = f.simulator.Received().size();
    QTRY_VERIFY_WITH_TIMEOUT(f.simulator.Received().size() > afterSession + 20, 5000);
    QTRY_VERIFY(QString::fromUtf8(FileBytes(f.Archive() + QStringLiteral("/audit.log")))
                    .contains(u"the grant ran out"));
}

// The service stopped (SIGTERM) while a technician is connected: the
// session ends as the bridge ends, cleanly, and is audited.
void TestServiceProgram::stoppingDuringASession() {
    ProgramFixture f;
    QVERIFY(f.simulator.Started());
    const quint16 servicePort = StartWithServicePort(f);
    QVERIFY(servicePort != 0);
    QString log;
    QTRY_VERIFY_WITH_TIMEOUT((log += f.BridgeLog()).contains(u"the controller answers"), 15000);
    QString output;
    QCOMPARE(Grant(f, QStringLiteral("1h"), output), 0);
    const auto forget = qScopeGuard([] { TNetworkPorts::Instance().Clear(); });
    TApdComPort technician;
    technician.AutoOpen = false;
    technician.SetComNumber(quint16(TechnicianPort(servicePort)));
    QCOMPARE(OpenMessage(technician), QStringLiteral("ok"));
    QVERIFY(Transact(technician, " RV\r").startsWith('V'));
    f.bridge.terminate();
    QVERIFY(f.bridge.waitForFinished(5000));
    QCOMPARE(f.bridge.exitStatus(), QProcess::NormalExit);
    QCOMPARE(f.bridge.exitCode(), 0);
    QVERIFY(QString::fromUtf8(FileBytes(f.Archive() + QStringLiteral("/audit.log")))
                .contains(u"the bridge stops"));
    QVERIFY(!LostMessage(technician).isEmpty());
}
