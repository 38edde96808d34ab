#pragma once

// glodrik-bridge as a process of a test or a benchmark, with a service
// port on loopback: on the simulator's COM number, with a broker that is
// not there (the service port needs none), its configuration, archive and
// control socket in a folder of its own. Its path is compiled in as
// GLODRIK_BRIDGE_PATH. Qt Core only.

#ifndef GLODRIK_BRIDGE_PATH
#error "GLODRIK_BRIDGE_PATH names the built glodrik-bridge"
#endif

#include "safefile.h"
#include "ser2net.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

class TBridgeService {
public:
    explicit TBridgeService(int com) : FCom(com) {}

    // Starts it; `service` adds lines to [service]. True once its service
    // port listens.
    bool Start(const QString& service) {
        FPort = TSer2net::FreePort();
        const QString config = FFolder.filePath(QStringLiteral("bridge.conf"));
        SaveWholeFile(config, QStringLiteral("[serial]\nport = COM%1\n[mqtt]\nhost = 127.0.0.1\n"
                                             "port = %2\nname = panna\n[archive]\nfolder = %3\n"
                                             "[service]\nlisten = 127.0.0.1:%4\n%5")
                                  .arg(FCom)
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
    ~TBridgeService() {
        FProcess.terminate();
        if (!FProcess.waitForFinished(5000))
            FProcess.kill();
    }

    quint16 Port() const { return FPort; }
    QString Archive() const { return FFolder.filePath(QStringLiteral("archive")); }
    QString Audit() const {
        QFile file(Archive() + QStringLiteral("/audit.log"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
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
    int FCom;
};
