#include "soaksimulator.h"

#include "soakwait.h"

#include <csignal>
#include <cstdio>

namespace {

constexpr int kLineMs = 3000;
constexpr int kStopMs = 3000;

} // namespace

TSimulatorProcess::TSimulatorProcess(QString phase, QStringList faultOptions, QString transcript)
    : FPhase(std::move(phase)), FFaultOptions(std::move(faultOptions)),
      FTranscript(std::move(transcript)), FSim(std::make_unique<TKolvoSim>()) {}

TSimulatorProcess::~TSimulatorProcess() {
    if (Running())
        Stop();
}

bool TSimulatorProcess::Start(int comNumber, int seed, QString& error) {
    if (!FSim) {
        error = QStringLiteral("a simulator process is started only once");
        return false;
    }
    const QStringList options = QStringList{QStringLiteral("--seed"), QString::number(seed),
                                            QStringLiteral("--transcript"), FTranscript} +
                                FFaultOptions;
    if (!FSim->Start(comNumber, options)) {
        error =
            FSim->Process().error() == QProcess::FailedToStart
                ? QStringLiteral("kolvo-sim did not start: %1").arg(FSim->Process().errorString())
                : QStringLiteral("kolvo-sim (%1) published no port").arg(FPhase);
        return false;
    }
    FPlugged = true;
    ++FPublications;
    for (const QString& line : FSim->Lines())
        if (TKolvoSim::DeviceOf(line, comNumber).isEmpty() && !line.isEmpty())
            std::fprintf(stderr, "%s\n", qPrintable(line));
    // From here on its output is taken as it comes.
    QProcess& process = FSim->Process();
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &process,
                     [this] { ReadOutput(); });
    ReadOutput();
    return true;
}

bool TSimulatorProcess::Signal(int number) {
    return Running() && FSim->Signal(number);
}

bool TSimulatorProcess::Pull() {
    return Signal(SIGUSR1) && WaitUntil([this] { return !FPlugged; }, kLineMs);
}

bool TSimulatorProcess::Plug() {
    return Signal(SIGUSR2) && WaitUntil([this] { return FPlugged; }, kLineMs);
}

bool TSimulatorProcess::Stop() {
    if (!Running()) {
        FPlugged = false;
        FSim.reset();
        return true;
    }
    // Waited for with the soak's event loop running, as the rest of it is.
    Signal(SIGTERM);
    const bool ended = WaitUntil([this] { return !Running(); }, kStopMs);
    FSim->Stop(0); // killed, if it has not ended
    FPlugged = false;
    FSim.reset(); // a long soak keeps no buffers of ended simulators
    FPartialLine = QByteArray();
    return ended;
}

std::optional<QMap<char, int>> TSimulatorProcess::Holdings() {
    const int seen = FHoldingsSeen;
    if (!Signal(SIGHUP) || !WaitUntil([this, seen] { return FHoldingsSeen > seen; }, kLineMs))
        return std::nullopt;
    return FHoldings;
}

void TSimulatorProcess::ReadOutput() {
    FPartialLine += FSim->Process().readAllStandardOutput();
    for (qsizetype end = FPartialLine.indexOf('\n'); end >= 0; end = FPartialLine.indexOf('\n')) {
        const QByteArray line = FPartialLine.left(end).trimmed();
        FPartialLine.remove(0, end + 1);
        // "kolvo-sim: COM49 -> /dev/pts/7" and "kolvo-sim: COM49 pulled".
        if (line.contains(" -> ")) {
            FPlugged = true;
            ++FPublications;
        } else if (line.endsWith(" pulled")) {
            FPlugged = false;
        } else if (line.startsWith("kolvo-sim: holds")) {
            // "kolvo-sim: holds C=5A a=293 ..."
            FHoldings.clear();
            for (const QByteArray& item : line.split(' ').mid(2)) {
                const qsizetype equals = item.indexOf('=');
                bool ok = false;
                const int value = item.mid(equals + 1).toInt(&ok, 16);
                if (equals == 1 && ok)
                    FHoldings[item[0]] = value;
            }
            ++FHoldingsSeen;
        } else if (!line.isEmpty()) {
            std::fprintf(stderr, "%s\n", line.constData());
        }
    }
    // The first read hands over a buffer of several KiB; a long soak starts
    // hundreds of simulators and must not keep one for each.
    if (FPartialLine.isEmpty())
        FPartialLine = QByteArray();
}
