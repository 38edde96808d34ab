#include "tst_bridgeservice.h"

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
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int kCom = 41;

// glodrik-bridge on the simulator's COM number, with a broker that is not
// there (the service port needs none) and its files in a folder of its own.
class TBridgeProcess {
public:
    bool Start(const QString& service) {
        FPort = TSer2net::FreePort();
        const QString config = FFolder.filePath(QStringLiteral("bridge.conf"));
        SaveWholeFile(config, QStringLiteral("[serial]\nport = COM%1\n[mqtt]\nhost = 127.0.0.1\n"
                                             "port = %2\nname = panna\n[archive]\nfolder = %3\n"
                                             "[service]\nlisten = 127.0.0.1:%4\n%5")
                                  .arg(kCom)
                                  .arg(TSer2net::FreePort())
                                  .arg(Archive())
                                  .arg(FPort)
                                  .arg(service)
                                  .toUtf8());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("GLODRIK_BRIDGE_CONTROL_DIR"), FFolder.path());
        FProcess.setProcessEnvironment(environment);
        FProcess.start(QStringLiteral(GLODRIK_BRIDGE_PATH), {QStringLiteral("--config"), config});
        const QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired() && FProcess.state() != QProcess::NotRunning) {
            FProcess.waitForReadyRead(100);
            FLog += QString::fromUtf8(FProcess.readAllStandardError());
            if (FLog.contains(u"service port on"))
                return true;
        }
        return false;
    }
    ~TBridgeProcess() {
        FProcess.terminate();
        if (!FProcess.waitForFinished(5000))
            FProcess.kill();
    }

    quint16 Port() const { return FPort; }
    QString Archive() const { return FFolder.filePath(QStringLiteral("archive")); }
    QString Audit() const {
        return QString::fromUtf8(FileBytes(Archive() + QStringLiteral("/audit.log")));
    }
    int Grant(const QString& duration) {
        QProcess grant;
        grant.setProcessEnvironment(FProcess.processEnvironment());
        grant.start(QStringLiteral(GLODRIK_BRIDGE_PATH),
                    {QStringLiteral("--grant"), duration, QStringLiteral("--config"),
                     FFolder.filePath(QStringLiteral("bridge.conf"))});
        return grant.waitForFinished(10000) ? grant.exitCode() : -1;
    }
    QString Folder() const { return FFolder.path(); }

private:
    QTemporaryDir FFolder;
    QProcess FProcess;
    QString FLog;
    quint16 FPort = 0;
};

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

} // namespace

void TestBridgeService::programUpdateOutlivesTheGrant() {
    ComLinkFolderScope links;
    QTemporaryDir dir;
    const QString records = dir.filePath(QStringLiteral("records.hex"));
    TKolvoSim simulator;
    QVERIFY(simulator.Start(
        kCom, {QStringLiteral("--bootloader"), QStringLiteral("--bl-output"), records}));
    TBridgeProcess bridge;
    QVERIFY(bridge.Start({}));
    const auto forget = qScopeGuard([] { TNetworkPorts::Instance().Clear(); });
    // 150 records: some seconds on the line, longer than the grant.
    const QString hex = dir.filePath(QStringLiteral("ny.hex"));
    QList<QByteArray> lines;
    for (int i = 0; i < 150; ++i)
        lines << MakeHexRecord(i * 16, 0, QByteArray(16, char(i)));
    lines << QByteArray(":00000001FF");
    SaveWholeFile(hex, lines.join("\r\n") + "\r\n");
    QCOMPARE(bridge.Grant(QStringLiteral("2s")), 0);

    QStringList shown;
    TMessageBox::Override = [&](TMessageBox::TKind, const QString& text, bool) {
        shown << text;
        return true;
    };
    const auto restore = qScopeGuard([] { TMessageBox::Override = nullptr; });
    QPointer<TDownLoadForm> form(new TDownLoadForm);
    form->ApdComPort1->SetComNumber(quint16(AddPort(Plain(bridge.Port()))));
    form->FAddressLimit = 16384;
    form->LoadProgramFile(hex);
    form->show();
    form->ButtonStartClick();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().contains(u"Programmering Ok"), qPrintable(shown.first()));
    QTRY_VERIFY(form.isNull());
    // Every record reached the boot loader.
    QTRY_VERIFY(QFile::exists(records));
    QTRY_COMPARE(FileBytes(records).count('\n'), qsizetype(lines.size()));
    QTRY_VERIFY_WITH_TIMEOUT(bridge.Audit().contains(u"service session ended"), 5000);
    const QString audit = bridge.Audit();
    for (const QString& line : {QStringLiteral("program update begun through the service port"),
                                QStringLiteral("the grant ran out during a program update"),
                                QStringLiteral("program update ended: ok")})
        QVERIFY2(audit.contains(line), qPrintable(line + u'\n' + audit));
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
    TBridgeProcess bridge;
    QVERIFY(bridge.Start(QStringLiteral("tls_cert = %1\ntls_key = %2\nclient_ca = %3\n")
                             .arg(certificates.Pem(QStringLiteral("server")),
                                  certificates.Key(QStringLiteral("server")),
                                  certificates.Pem(QStringLiteral("ca")))));
    QCOMPARE(bridge.Grant(QStringLiteral("1h")), 0);
    const auto forget = qScopeGuard([] { TNetworkPorts::Instance().Clear(); });
    TNetworkPort far = Plain(bridge.Port());
    far.Tls = tls;
    far.CaFile = tls ? certificates.Pem(QStringLiteral("ca")) : QString();
    if (!certificate.isEmpty()) {
        far.CertFile = certificates.Pem(certificate);
        far.KeyFile = certificates.Key(certificate);
    }
    TApdComPort technician;
    technician.AutoOpen = false;
    technician.SetComNumber(quint16(AddPort(far)));
    QString message;
    try {
        technician.SetOpen(true);
        if (Transact(technician, " RV\r").startsWith('V'))
            message = QStringLiteral("ok");
    } catch (const EAPDException& error) {
        message = error.Message();
    }
    if (refusal.isEmpty())
        QCOMPARE(message, QStringLiteral("ok"));
    else
        QVERIFY2(message.contains(refusal), qPrintable(message));
    QTRY_VERIFY2_WITH_TIMEOUT(bridge.Audit().contains(audited), qPrintable(bridge.Audit()), 12000);
}
