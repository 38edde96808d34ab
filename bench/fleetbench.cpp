// A fleet on one machine, as a service company would run it on shared
// servers: N bridges with N simulators (COM1..COMN, at line pace), one
// MQTT broker and one time-series database (VictoriaMetrics).
//
//   build/bench/fleetbench [--bridges N] [--seconds S] [--outage-seconds U]
//
// 1. Direct: every bridge writes its samples to the database. After S
//    seconds, every sample of every burner up to the last batch must be in
//    the database (counted per burner against the bridge's own day file).
//    Printed: the broker's, the database's and the bridges' CPU, and the
//    database's disk a burner and day.
// 2. Through vmagent (as a site would reach a company's database): the
//    bridges write to a vmagent, which forwards to the central database.
//    The central database is stopped for U seconds (default 60) and started
//    again: vmagent's queue on disk rides it out, and nothing is lost.
// A stage with 0 for its time is left out (--seconds 0: only the second).

#include "benchsupport.h"
#include "bridgeprocess.h"
#include "mosquittobroker.h"
#include "processcpu.h"
#include "soakwait.h"
#include "victoriametrics.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The bytes of the files under `folder`.
qint64 FolderBytes(const QString& folder) {
    qint64 bytes = 0;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        it.next();
        bytes += it.fileInfo().size();
    }
    return bytes;
}

// The rows of a bridge's day files taken before `cut` (whole seconds).
qint64 RowsBefore(const QString& archive, const QDateTime& cut) {
    qint64 rows = 0;
    for (const QDate day : {cut.date().addDays(-1), cut.date()}) {
        QFile file(archive + u'/' + day.toString(Qt::ISODate) + QStringLiteral(".csv"));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        file.readLine(); // the titles
        while (!file.atEnd()) {
            const QByteArray line = file.readLine();
            const QDateTime when =
                QDateTime::fromString(QString::fromLatin1(line.left(line.indexOf(';'))),
                                      QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            rows += when.isValid() && when < cut;
        }
    }
    return rows;
}

// A vmagent forwarding what it takes in (InfluxDB lines at /write) to a
// database, with its queue on disk.
class TVmAgent {
public:
    TVmAgent() : FPort(FreePort()) { FProcess.setProcessChannelMode(QProcess::MergedChannels); }
    ~TVmAgent() {
        FProcess.terminate();
        if (!FProcess.waitForFinished(10000))
            FProcess.kill();
    }
    bool Start(const QString& remoteWriteUrl) {
        FProcess.start(QStringLiteral("/usr/bin/vmagent"),
                       {QStringLiteral("-httpListenAddr=127.0.0.1:%1").arg(FPort),
                        QStringLiteral("-remoteWrite.url=%1").arg(remoteWriteUrl),
                        QStringLiteral("-remoteWrite.tmpDataPath=%1").arg(FQueue.path()),
                        QStringLiteral("-loggerLevel=ERROR")});
        if (!FProcess.waitForStarted(5000))
            return false;
        for (int i = 0; i < 200; ++i, RunFor(50))
            if (Accepts(FPort))
                return true;
        return false;
    }
    QString WriteUrl() const { return QStringLiteral("http://127.0.0.1:%1/write").arg(FPort); }
    qint64 Pid() const { return FProcess.processId(); }

private:
    QTemporaryDir FQueue;
    QProcess FProcess;
    quint16 FPort;
};

struct TFleet {
    TMosquittoBroker& Broker;
    QTemporaryDir Folder;
    std::vector<std::unique_ptr<TKolvoSim>> Simulators;
    std::vector<std::unique_ptr<QProcess>> Bridges;

    TFleet(TMosquittoBroker& broker, int count, const QString& databaseUrl) : Broker(broker) {
        for (int i = 0; i < count; ++i) {
            Simulators.push_back(std::make_unique<TKolvoSim>());
            StartSimulator(*Simulators.back(), i + 1);
        }
        for (int i = 0; i < count; ++i)
            Bridges.push_back(StartBridge(
                broker, i + 1, Name(i), BridgeFolder(i),
                QStringLiteral("[history]\nurl = %1\nbatch_seconds = 5\n").arg(databaseUrl)));
    }
    ~TFleet() {
        for (const auto& bridge : Bridges)
            bridge->terminate();
        for (const auto& bridge : Bridges)
            bridge->waitForFinished(10000);
        for (const auto& simulator : Simulators)
            simulator->Signal(SIGTERM);
        for (const auto& simulator : Simulators)
            simulator->Stop();
    }
    static QString Name(int i) { return QStringLiteral("b%1").arg(i + 1); }
    QString BridgeFolder(int i) const { return Folder.filePath(Name(i)); }
    double CpuSeconds() const {
        double seconds = 0;
        for (const auto& bridge : Bridges)
            seconds += ProcessCpuSeconds(bridge->processId());
        return seconds;
    }

    // Per burner, the samples before `cut` in the database against the
    // rows of its day file; the burners complete. `missing` gets a line for
    // each burner that is not.
    int Complete(TVictoriaMetrics& database, const QDateTime& cut, qint64& rows, qint64& arrived,
                 QStringList& missing) {
        missing.clear();
        int complete = 0;
        rows = arrived = 0;
        for (size_t i = 0; i < Bridges.size(); ++i) {
            const qint64 logged =
                RowsBefore(BridgeFolder(int(i)) + QStringLiteral("/archive"), cut);
            qint64 there = 0;
            for (const TVictoriaMetrics::TSample& sample :
                 database.Export(QStringLiteral("glodrik_temp{burner=\"%1\"}").arg(Name(int(i)))))
                there += sample.Ms < cut.toMSecsSinceEpoch();
            rows += logged;
            arrived += there;
            if (logged > 0 && there == logged)
                ++complete;
            else
                missing << QStringLiteral("  %1: %2 rows logged, %3 samples in the database")
                               .arg(Name(int(i)))
                               .arg(logged)
                               .arg(there);
        }
        return complete;
    }
};

// The last whole second at least `back` seconds ago.
QDateTime CutBack(int back) {
    const QDateTime now = QDateTime::currentDateTime().addSecs(-back);
    return QDateTime(now.date(),
                     QTime(now.time().hour(), now.time().minute(), now.time().second()));
}

void Direct(TMosquittoBroker& broker, int bridges, int seconds) {
    TVictoriaMetrics database;
    if (!database.Start()) {
        std::printf("direct: the database did not start\n");
        return;
    }
    RunFor(2000);
    database.Get(QStringLiteral("/internal/force_flush"));
    const qint64 emptyBytes = FolderBytes(database.DataPath());
    TFleet fleet(broker, bridges, database.WriteUrl());
    RunFor(5000); // connected, every point read, the first batches out
    const double broker0 = broker.CpuSeconds(), database0 = ProcessCpuSeconds(database.Pid()),
                 bridges0 = fleet.CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    RunFor(seconds * 1000);
    const double elapsed = double(wall.elapsed()) / 1000.0;
    const double brokerCpu = broker.CpuSeconds() - broker0,
                 databaseCpu = ProcessCpuSeconds(database.Pid()) - database0,
                 bridgesCpu = fleet.CpuSeconds() - bridges0;
    RunFor(2000);
    qint64 rows = 0, arrived = 0;
    QStringList missing;
    const int complete = fleet.Complete(database, CutBack(12), rows, arrived, missing);
    // The database's parts merged, as they are after a while in service.
    database.Get(QStringLiteral("/internal/force_merge"));
    RunFor(3000);
    const double bytes = double(FolderBytes(database.DataPath()) - emptyBytes);
    const double samplesPerBurnerDay = 86400.0;
    const double bytesPerSample = arrived > 0 ? bytes / double(arrived) / 10.0 : 0;
    std::printf("direct: %d bridges for %.0f s: %lld of %lld samples arrived, every one of %d of "
                "%d burners\n",
                bridges, elapsed, static_cast<long long>(arrived), static_cast<long long>(rows),
                complete, bridges);
    for (const QString& line : std::as_const(missing))
        std::printf("%s\n", qPrintable(line));
    std::printf("  CPU (%% of one core): broker %.2f, database %.2f, the bridges %.2f together "
                "(%.2f each)\n",
                100.0 * brokerCpu / elapsed, 100.0 * databaseCpu / elapsed,
                100.0 * bridgesCpu / elapsed, 100.0 * bridgesCpu / elapsed / bridges);
    std::printf("  database disk: %.0f KiB for %lld rows of 10 series, %.2f bytes a value; "
                "%.1f MiB a burner and day at that rate\n",
                bytes / 1024, static_cast<long long>(arrived), bytesPerSample,
                bytesPerSample * 10 * samplesPerBurnerDay / (1024 * 1024));
}

void ThroughAgent(TMosquittoBroker& broker, int bridges, int outageSeconds) {
    TVictoriaMetrics central;
    TVmAgent agent;
    if (!central.Start() ||
        !agent.Start(QStringLiteral("http://127.0.0.1:%1/api/v1/write").arg(central.Port()))) {
        std::printf("vmagent: the central database or vmagent did not start\n");
        return;
    }
    TFleet fleet(broker, bridges, agent.WriteUrl());
    RunFor(15000);
    const double agent0 = ProcessCpuSeconds(agent.Pid());
    QElapsedTimer wall;
    wall.start();
    central.Stop();
    RunFor(outageSeconds * 1000);
    if (!central.Start()) {
        std::printf("vmagent: the central database did not start again\n");
        return;
    }
    // Drained: every burner complete up to a while before now.
    const QDateTime cut = CutBack(15);
    QElapsedTimer drain;
    drain.start();
    qint64 rows = 0, arrived = 0;
    int complete = 0;
    QStringList missing;
    for (int tries = 0; tries < 40; ++tries) {
        complete = fleet.Complete(central, cut, rows, arrived, missing);
        if (complete == bridges)
            break;
        RunFor(3000);
    }
    const double elapsed = double(wall.elapsed()) / 1000.0;
    std::printf("vmagent: %d bridges, the central database stopped for %d s: %lld of %lld samples "
                "arrived, every one of %d of %d burners, %.0f s after it started again\n",
                bridges, outageSeconds, static_cast<long long>(arrived),
                static_cast<long long>(rows), complete, bridges, double(drain.elapsed()) / 1000.0);
    for (const QString& line : std::as_const(missing))
        std::printf("%s\n", qPrintable(line));
    std::printf("  vmagent CPU %.2f %% of one core over the outage and the catching up\n",
                100.0 * (ProcessCpuSeconds(agent.Pid()) - agent0) / elapsed);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption bridgesOption(QStringLiteral("bridges"),
                                           QStringLiteral("Bridges in the fleet, 1..50."),
                                           QStringLiteral("N"), QStringLiteral("10"));
    const QCommandLineOption secondsOption(QStringLiteral("seconds"),
                                           QStringLiteral("Seconds of the direct run."),
                                           QStringLiteral("S"), QStringLiteral("120"));
    const QCommandLineOption outageOption(QStringLiteral("outage-seconds"),
                                          QStringLiteral("Seconds the central database is away."),
                                          QStringLiteral("U"), QStringLiteral("60"));
    parser.addOptions({bridgesOption, secondsOption, outageOption});
    parser.process(application);
    const int bridges = std::clamp(parser.value(bridgesOption).toInt(), 1, 50);
    const int seconds = parser.value(secondsOption).toInt();
    const int outage = parser.value(outageOption).toInt();

    QTemporaryDir runtime;
    PrepareBenchEnvironment(runtime.path());
    TMosquittoBroker broker;
    if (!broker.Start()) {
        std::printf("fleetbench: the broker did not start\n");
        return 1;
    }
    if (seconds > 0)
        Direct(broker, bridges, seconds);
    if (outage > 0)
        ThroughAgent(broker, bridges, outage);
    return 0;
}
