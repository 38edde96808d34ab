#pragma once

#include "kolvosim.h"
#include "testpty.h"

#include <QEventLoop>
#include <QHash>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <memory>

// Runs the event loop for a while, as a program runs it: QTest::qWait
// sleeps between its passes, which a link driven by events would feel.
inline void RunEventLoop(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// kolvo-sim as its own process on COMn, in a COM link folder of the test's
// own, with its transcript of every frame in a temporary folder.
class TSimulatorProcess {
public:
    explicit TSimulatorProcess(int comNumber, const QStringList& options = {}) {
        FStarted = FSim.Start(
            comNumber, QStringList{QStringLiteral("--transcript"), TranscriptPath()} + options);
    }

    bool Started() const { return FStarted; }
    QString Port() const { return FSim.Port(); }
    qint64 Pid() const { return FSim.Pid(); }
    void Signal(int signal) { FSim.Signal(signal); }
    void Pull() { FSim.Pull(); }
    void Plug() { FSim.Plug(); }

    // Waits for a line of the simulator's output that contains `text`.
    bool WaitForLine(const QString& text, int timeoutMs) {
        return FSim.WaitForLine(text, timeoutMs);
    }

    // Every value the simulator holds now, by point code.
    QHash<char, int> Holdings() {
        Signal(SIGHUP);
        QHash<char, int> values;
        if (!WaitForLine(QStringLiteral("holds"), 5000))
            return values;
        static const QRegularExpression pair(QStringLiteral("(\\S)=([0-9A-F]+)"));
        for (auto it = pair.globalMatch(FSim.Lines().last()); it.hasNext();) {
            const auto match = it.next();
            values.insert(match.captured(1).at(0).toLatin1(), match.captured(2).toInt(nullptr, 16));
        }
        return values;
    }

    // The frames the simulator received, in order, as its transcript names them.
    QStringList Received() const {
        QStringList frames;
        for (const QString& line :
             QString::fromLatin1(FileBytes(TranscriptPath())).split(u'\n', Qt::SkipEmptyParts))
            if (line.contains(QStringLiteral(" RX ")))
                frames.append(line.section(QStringLiteral(" RX "), 1).trimmed());
        return frames;
    }

    // When the simulator received each frame, in seconds from its start.
    QList<double> ReceivedTimes() const {
        QList<double> times;
        for (const QString& line :
             QString::fromLatin1(FileBytes(TranscriptPath())).split(u'\n', Qt::SkipEmptyParts))
            if (line.contains(QStringLiteral(" RX ")))
                times.append(line.section(u' ', 0, 0).toDouble());
        return times;
    }

    QString TranscriptPath() const { return FFolder.path() + QStringLiteral("/transcript.txt"); }

private:
    QTemporaryDir FFolder; // before the simulator, which writes into it until it stops
    TKolvoSim FSim;
    bool FStarted = false;
};
