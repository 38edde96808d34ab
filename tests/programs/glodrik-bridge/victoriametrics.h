#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A VictoriaMetrics database of its own for a test (Debian's
// victoria-metrics, on a free loopback port, its storage in a temporary
// folder), which can be killed and started again on the same storage.
class TVictoriaMetrics {
public:
    TVictoriaMetrics();
    ~TVictoriaMetrics();

    bool Start();
    void Kill();
    // Stopped as a service is stopped (SIGTERM): what it took is on disk.
    void Stop();
    bool Started() const { return FServer.state() == QProcess::Running; }
    quint16 Port() const { return FPort; }
    qint64 Pid() const { return FServer.processId(); }
    QString DataPath() const { return FFolder.filePath(QStringLiteral("data")); }
    QString WriteUrl() const;

    struct TSample {
        qint64 Ms;
        double Value;
    };
    // Every sample of one series (raw, through the export API), in time
    // order; what was sent is made visible first.
    QList<TSample> Export(const QString& series);
    // The answer to a GET of `path` (with its query), made visible first.
    QByteArray Get(const QString& path);

    QTemporaryDir FFolder;
    QProcess FServer;
    quint16 FPort = 0;
};
