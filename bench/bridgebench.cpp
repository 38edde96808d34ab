// What glodrik-bridge costs, as its own process against kolvo-sim at line
// pace and a real mosquitto broker:
//
//   build/bench/bridgebench [--seconds N] [--memory-minutes M] [--fleet-seconds F]
//                           [--bridges K]
//
// 1. In turns with linkbench (Glodrik's own link, in the same run): the
//    bridge's CPU and wake-ups per transaction, and its ratio to Glodrik's
//    CPU (goal: at most 0.4, and at most 3 wake-ups a transaction).
// 2. Its memory over M minutes (default 10): the resident size after the
//    first minute and at the end (goal: growth under 1 %).
// 3. A fleet: K bridges (default 10) with K simulators and one broker for F
//    seconds (default 120): every state message each bridge published
//    reached a subscriber; the broker's and the bridges' CPU.
// A stage with 0 for its time is left out.

#include "benchsupport.h"
#include "bridgeprocess.h"
#include "mosquittobroker.h"
#include "mqttclient.h"
#include "processcpu.h"
#include "soakwait.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <memory>

namespace {

constexpr double kCharsPerSecond = 19200.0 / 10.0;
constexpr int kFirstCom = 38;

// A process's threads' voluntary context switches (the times it went to
// sleep waiting: its wake-ups).
double Sleeps(qint64 pid) {
    double sleeps = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(task) + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:"))
                sleeps += line.mid(24).trimmed().toDouble();
    }
    return sleeps;
}

double ResidentKb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble();
    return 0;
}

// The transactions in a simulator's transcript so far, and their characters.
struct TTranscriptCount {
    double Requests = 0;
    double Chars = 0;
};

TTranscriptCount CountTranscript(const QString& path) {
    TTranscriptCount count;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return count;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        const qsizetype quote = line.indexOf('"');
        const bool rx = line.contains(" RX "), tx = line.contains(" TX ");
        if (quote < 0 || (!rx && !tx))
            continue;
        if (rx)
            ++count.Requests;
        // Escapes stand for one character each: \r, \" and \xHH.
        const QByteArray escaped = line.mid(quote + 1, line.lastIndexOf('"') - quote - 1);
        count.Chars += double(escaped.size() - escaped.count('\\') - 2 * escaped.count("\\x"));
    }
    return count;
}

// A kolvo-sim of its own on COMn.
std::unique_ptr<TKolvoSim> StartSimulator(int com, const QString& transcript = {}) {
    auto simulator = std::make_unique<TKolvoSim>();
    QStringList options;
    if (!transcript.isEmpty())
        options << QStringLiteral("--transcript") << transcript;
    StartSimulator(*simulator, com, options);
    return simulator;
}

// Stops a bridge cleanly; the number of state messages it says it published.
double StopBridge(QProcess& bridge) {
    bridge.terminate();
    bridge.waitForFinished(10000);
    static const QRegularExpression published(QStringLiteral("(\\d+) state messages published"));
    const auto match = published.match(QString::fromUtf8(bridge.readAllStandardError()));
    return match.hasMatch() ? match.captured(1).toDouble() : -1;
}

struct TLinkbenchFigures {
    double Cpu = 0;
    double WakeUps = 0;
    double LineUse = 0;
    double Rate = 0; // transactions a second
    // CPU time a transaction, µs.
    double CpuPerTransaction() const { return Rate > 0 ? Cpu / 100.0 / Rate * 1e6 : 0; }
};

TLinkbenchFigures RunLinkbench(int seconds) {
    QProcess linkbench;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    linkbench.setProcessEnvironment(environment);
    linkbench.start(QStringLiteral(LINKBENCH_PATH),
                    {QStringLiteral("--seconds"), QString::number(seconds)});
    linkbench.waitForFinished(seconds * 1000 + 60000);
    const QString text = QString::fromUtf8(linkbench.readAllStandardOutput());
    const auto figure = [&text](const char* pattern) {
        const auto match = QRegularExpression(QString::fromLatin1(pattern)).match(text);
        return match.hasMatch() ? match.captured(1).toDouble() : 0.0;
    };
    return {figure("Glodrik CPU\\s+([0-9.]+)"), figure("wake-ups\\s+([0-9.]+) per transaction"),
            figure("ratio to line limit\\s+([0-9.]+)"),
            figure("transactions\\s+[0-9]+ \\(([0-9.]+) per second\\)")};
}

struct TBridgeFigures {
    double Cpu = 0; // % of one core
    double WakeUps = 0;
    double LineUse = 0;
    double CpuPerTransaction = 0; // µs
};

TBridgeFigures MeasureBridge(const TMosquittoBroker& broker, int seconds, const QString& folder) {
    const QString transcript = folder + QStringLiteral("/transcript.txt");
    auto simulator = StartSimulator(kFirstCom, transcript);
    auto bridge =
        StartBridge(broker, kFirstCom, QStringLiteral("bench"), folder + QStringLiteral("/bridge"));
    RunFor(3000); // connected, every point read, discovery out
    const qint64 pid = bridge->processId();
    const TTranscriptCount count0 = CountTranscript(transcript);
    const double cpu0 = ProcessCpuSeconds(pid), sleeps0 = Sleeps(pid);
    QElapsedTimer wall;
    wall.start();
    RunFor(seconds * 1000);
    const double elapsed = double(wall.elapsed()) / 1000.0;
    const double cpu = ProcessCpuSeconds(pid) - cpu0, sleeps = Sleeps(pid) - sleeps0;
    const TTranscriptCount count = CountTranscript(transcript);
    StopBridge(*bridge);
    simulator->Stop();
    const double transactions = count.Requests - count0.Requests;
    TBridgeFigures figures;
    figures.Cpu = 100.0 * cpu / elapsed;
    figures.WakeUps = transactions > 0 ? sleeps / transactions : 0;
    figures.LineUse = (count.Chars - count0.Chars) / elapsed / kCharsPerSecond;
    figures.CpuPerTransaction = transactions > 0 ? cpu / transactions * 1e6 : 0;
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption secondsOption(QStringLiteral("seconds"),
                                           QStringLiteral("Seconds of each turn."),
                                           QStringLiteral("N"), QStringLiteral("20"));
    const QCommandLineOption memoryOption(QStringLiteral("memory-minutes"),
                                          QStringLiteral("Minutes of the memory run."),
                                          QStringLiteral("M"), QStringLiteral("10"));
    const QCommandLineOption fleetOption(QStringLiteral("fleet-seconds"),
                                         QStringLiteral("Seconds of the fleet run."),
                                         QStringLiteral("F"), QStringLiteral("120"));
    const QCommandLineOption bridgesOption(QStringLiteral("bridges"),
                                           QStringLiteral("Bridges in the fleet."),
                                           QStringLiteral("K"), QStringLiteral("10"));
    parser.addOptions({secondsOption, memoryOption, fleetOption, bridgesOption});
    parser.process(application);
    const int seconds = parser.value(secondsOption).toInt();
    const int memoryMinutes = parser.value(memoryOption).toInt();
    const int fleetSeconds = parser.value(fleetOption).toInt();
    const int bridges = std::clamp(parser.value(bridgesOption).toInt(), 1, 50 - kFirstCom);

    // The simulators publish their ports in a folder of this run's own.
    QTemporaryDir runtime;
    PrepareBenchEnvironment(runtime.path());
    QDir(runtime.path()).mkpath(QStringLiteral("glodrik"));
    TMosquittoBroker broker;
    if (!broker.Start()) {
        std::fprintf(stderr, "bridgebench: the broker did not start: %s\n",
                     qPrintable(broker.ErrorString()));
        return 1;
    }

    if (seconds > 0) {
        std::printf("line pace, %d s turns, Glodrik (linkbench) and the bridge in turn:\n",
                    seconds);
        std::printf("  %-8s %-22s %-22s %s\n", "turn", "Glodrik CPU % / wakes",
                    "bridge CPU % / wakes", "bridge to Glodrik (goal <= 0.4)");
        for (int turn = 1; turn <= 2; ++turn) {
            const TLinkbenchFigures glodrik = RunLinkbench(seconds);
            QTemporaryDir folder;
            const TBridgeFigures bridge = MeasureBridge(broker, seconds, folder.path());
            std::printf("  %-8d %5.2f / %-14.1f %5.2f / %-14.1f %.2f\n", turn, glodrik.Cpu,
                        glodrik.WakeUps, bridge.Cpu, bridge.WakeUps,
                        glodrik.Cpu > 0 ? bridge.Cpu / glodrik.Cpu : 0);
            std::printf("  %-8s line use: Glodrik %.3f, the bridge %.3f; bridge wake-ups per "
                        "transaction %.1f (goal <= 3)\n",
                        "", glodrik.LineUse, bridge.LineUse, bridge.WakeUps);
            const double glodrikEach = glodrik.CpuPerTransaction();
            std::printf("  %-8s CPU a transaction: Glodrik %.1f us, the bridge %.1f us; "
                        "bridge to Glodrik %.2f\n",
                        "", glodrikEach, bridge.CpuPerTransaction,
                        glodrikEach > 0 ? bridge.CpuPerTransaction / glodrikEach : 0);
        }
    }

    if (memoryMinutes > 0) {
        QTemporaryDir folder;
        auto simulator = StartSimulator(kFirstCom);
        auto bridge = StartBridge(broker, kFirstCom, QStringLiteral("memory"), folder.path());
        RunFor(60 * 1000);
        const double first = ResidentKb(bridge->processId());
        double highest = first;
        for (int minute = 1; minute < memoryMinutes; ++minute) {
            RunFor(60 * 1000);
            highest = std::max(highest, ResidentKb(bridge->processId()));
        }
        const double last = ResidentKb(bridge->processId());
        StopBridge(*bridge);
        simulator->Stop();
        std::printf("memory over %d minutes: %.0f kB after the first, %.0f kB at the end, "
                    "%.0f kB at most; growth %.2f %% (goal < 1 %%)\n",
                    memoryMinutes, first, last, highest, 100.0 * (last - first) / first);
    }

    if (fleetSeconds > 0) {
        QTemporaryDir folder;
        TMqttClient subscriber;
        QHash<QString, double> received;
        QObject::connect(&subscriber, &TMqttClient::Message, &subscriber,
                         [&received](const QString& topic, const QByteArray&, bool retained) {
                             if (!retained)
                                 received[topic.section(u'/', 1, 1)] += 1;
                         });
        subscriber.Subscribe(QStringLiteral("glodrik/+/state/#"), 0);
        subscriber.Start(broker.ClientSettings(QStringLiteral("bench-subscriber")));
        RunFor(1000);
        std::vector<std::unique_ptr<TKolvoSim>> simulators;
        std::vector<std::unique_ptr<QProcess>> fleet;
        for (int i = 0; i < bridges; ++i)
            simulators.push_back(StartSimulator(kFirstCom + i));
        for (int i = 0; i < bridges; ++i)
            fleet.push_back(StartBridge(broker, kFirstCom + i, QStringLiteral("b%1").arg(i + 1),
                                        folder.filePath(QStringLiteral("b%1").arg(i + 1))));
        RunFor(3000); // every bridge connected and its first states out
        const double brokerCpu0 = broker.CpuSeconds();
        double bridgesCpu0 = 0;
        for (const auto& bridge : fleet)
            bridgesCpu0 += ProcessCpuSeconds(bridge->processId());
        QElapsedTimer wall;
        wall.start();
        RunFor(fleetSeconds * 1000);
        double bridgesCpu = -bridgesCpu0;
        for (const auto& bridge : fleet)
            bridgesCpu += ProcessCpuSeconds(bridge->processId());
        const double brokerCpu = broker.CpuSeconds() - brokerCpu0;
        const double elapsed = double(wall.elapsed()) / 1000.0;
        QList<double> published;
        for (const auto& bridge : fleet)
            published << StopBridge(*bridge);
        RunFor(2000); // the last messages on their way
        int complete = 0;
        double sent = 0, arrived = 0;
        for (int i = 0; i < bridges; ++i) {
            const double got = received.value(QStringLiteral("b%1").arg(i + 1));
            sent += published[i];
            arrived += got;
            if (published[i] > 0 && got == published[i])
                ++complete;
        }
        // All told to stop at once, then waited for.
        for (const auto& simulator : simulators)
            simulator->Signal(SIGTERM);
        for (const auto& simulator : simulators)
            simulator->Stop();
        std::printf("fleet of %d bridges for %.0f s: %.0f state messages published, %.0f arrived; "
                    "every message of %d of %d bridges arrived\n",
                    bridges, elapsed, sent, arrived, complete, bridges);
        std::printf("  broker CPU %.2f %% of one core; the bridges %.2f %% together "
                    "(%.2f %% each)\n",
                    100.0 * brokerCpu / elapsed, 100.0 * bridgesCpu / elapsed,
                    100.0 * bridgesCpu / elapsed / bridges);
    }
    return 0;
}
