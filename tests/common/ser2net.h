#pragma once

// Debian's ser2net as a process of a test or a benchmark: one connection on
// a free loopback port that serves a serial device over telnet with the
// com-port option (RFC 2217). Qt Core only.

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

class TSer2net {
public:
    static constexpr int kWaitMs = 5000;

    TSer2net() {
        FProcess.setProcessChannelMode(QProcess::MergedChannels);
        const pid_t starter = ::getpid();
        FProcess.setChildProcessModifier([starter] {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != starter)
                ::_exit(1);
        });
    }
    ~TSer2net() { Stop(); }
    TSer2net(const TSer2net&) = delete;
    TSer2net& operator=(const TSer2net&) = delete;

    // Serves `device` at 19200 8N1 on a free loopback port; true once it
    // listens. `port` 0 takes a free one; another keeps the port of an
    // earlier start.
    bool Start(const QString& device, quint16 port = 0) {
        FPort = port != 0 ? port : FreePort();
        const QString config = FFolder.filePath(QStringLiteral("ser2net.yaml"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(QStringLiteral("%YAML 1.1\n---\n"
                                  "connection: &line\n"
                                  "    accepter: telnet(rfc2217),tcp(nodelay),127.0.0.1,%1\n"
                                  "    connector: serialdev,%2,19200n81,local\n"
                                  "    options:\n"
                                  "      kickolduser: false\n"
                                  "      mdns: false\n"
                                  "      sendon: \\r\n")
                       .arg(FPort)
                       .arg(device)
                       .toUtf8());
        file.close();
        FProcess.start(QStringLiteral("ser2net"),
                       {QStringLiteral("-n"), QStringLiteral("-c"), config, QStringLiteral("-P"),
                        FFolder.filePath(QStringLiteral("ser2net.pid"))});
        if (!FProcess.waitForStarted(kWaitMs))
            return false;
        const QDeadlineTimer deadline(kWaitMs);
        while (!deadline.hasExpired()) {
            if (Listening())
                return true;
            if (FProcess.state() != QProcess::Running)
                return false;
            QThread::msleep(20);
        }
        return false;
    }

    quint16 Port() const { return FPort; }
    QString Url() const { return QStringLiteral("rfc2217://127.0.0.1:%1").arg(FPort); }
    QString Output() { return QString::fromLocal8Bit(FProcess.readAll()); }

    // Ends it; with `kill` at once (SIGKILL), else with SIGTERM.
    void Stop(bool kill = false) {
        if (FProcess.state() == QProcess::NotRunning)
            return;
        if (kill)
            FProcess.kill();
        else
            FProcess.terminate();
        if (!FProcess.waitForFinished(kWaitMs)) {
            FProcess.kill();
            FProcess.waitForFinished(kWaitMs);
        }
    }

    static quint16 FreePort() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

private:
    // Whether the port is in the kernel's table of listening sockets.
    bool Listening() const {
        QFile table(QStringLiteral("/proc/net/tcp"));
        if (!table.open(QIODevice::ReadOnly))
            return false;
        const QByteArray local = QByteArray("0100007F:") +
                                 QByteArray::number(FPort, 16).toUpper().rightJustified(4, '0');
        for (const QByteArray& line : table.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() > 3 && fields[1] == local && fields[3] == "0A")
                return true;
        }
        return false;
    }

    QTemporaryDir FFolder;
    QProcess FProcess;
    quint16 FPort = 0;
};
