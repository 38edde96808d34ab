#pragma once

// kolvo-sim, the controller simulator, as a process of a test or a
// benchmark. Its path is compiled in as KOLVO_SIM_PATH by the targets that
// start it. Qt Core only.

#ifndef KOLVO_SIM_PATH
#error "KOLVO_SIM_PATH names the built kolvo-sim; the target that includes kolvosim.h defines it"
#endif

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

// One kolvo-sim process. Start() runs it on COMn and returns once it has
// published its pty ("kolvo-sim: COMn -> /dev/pts/N"), so the link folder
// holds COMn from then on; Stop() ends it with SIGTERM (SIGKILL after the
// deadline), and so does the destructor. A simulator never outlives the
// process that started it. Its error output goes to the caller's unless
// KeepErrorOutput() asks to read it; its standard output is read a line at
// a time (ReadLine, WaitForLine), or by the caller from Process() once
// started. The waits for a line run the caller's event loop in short steps
// (a link in the caller's thread goes on meanwhile); the waits for its end
// block.
class TKolvoSim {
public:
    static constexpr int kWaitMs = 5000;

    TKolvoSim() {
        FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const pid_t starter = ::getpid();
        FProcess.setChildProcessModifier([starter] {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != starter) // the starter ended before the request
                ::_exit(1);
        });
    }
    ~TKolvoSim() { Stop(); }
    TKolvoSim(const TKolvoSim&) = delete;
    TKolvoSim& operator=(const TKolvoSim&) = delete;

    // Its error output kept apart, for Process().readAllStandardError().
    void KeepErrorOutput() { FProcess.setProcessChannelMode(QProcess::SeparateChannels); }
    // Its COM link folder in `folder` (as XDG_RUNTIME_DIR) rather than the caller's.
    void SetRuntimeFolder(const QString& folder) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
        FProcess.setProcessEnvironment(environment);
    }

    // Starts it on COMn with `options`; true once its pty is published.
    bool Start(int com, const QStringList& options = {}) {
        FCom = com;
        FDevice.clear();
        if (!Launch(QStringList{QStringLiteral("--com"), QString::number(com)} + options))
            return false;
        const QDeadlineTimer deadline(kWaitMs);
        while (FDevice.isEmpty() && !deadline.hasExpired()) {
            const QString line = ReadLine(int(deadline.remainingTime()));
            if (line.isEmpty() && !FProcess.canReadLine() && !Running())
                break;
            FDevice = DeviceOf(line, com);
        }
        return !FDevice.isEmpty();
    }
    // Starts it with `arguments` as they are; true once the process runs
    // (for a start that is meant to fail).
    bool Launch(const QStringList& arguments) {
        FProcess.start(QStringLiteral(KOLVO_SIM_PATH), arguments);
        return FProcess.waitForStarted(kWaitMs);
    }

    // The next line of its standard output without the line end; empty
    // when none came before the deadline.
    QString ReadLine(int timeoutMs = kWaitMs) {
        const QDeadlineTimer deadline(timeoutMs);
        while (!FProcess.canReadLine() && !deadline.hasExpired() &&
               FProcess.state() == QProcess::Running) {
            FProcess.waitForReadyRead(20);
            QCoreApplication::processEvents();
        }
        if (!FProcess.canReadLine())
            return QString();
        FLines.append(QString::fromLocal8Bit(FProcess.readLine()).trimmed());
        return FLines.last();
    }
    // Reads lines until one contains `text`; false at the deadline.
    bool WaitForLine(const QString& text, int timeoutMs = kWaitMs) {
        const QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            const QString line = ReadLine(int(deadline.remainingTime()));
            if (line.contains(text))
                return true;
            if (line.isEmpty() && !FProcess.canReadLine() && FProcess.state() != QProcess::Running)
                return false;
        }
        return false;
    }
    // Every line read so far.
    const QStringList& Lines() const { return FLines; }

    // The device of a "kolvo-sim: COMn -> /dev/pts/N" line, or empty.
    static QString DeviceOf(const QString& line, int com) {
        const QRegularExpression pattern(
            QStringLiteral("^kolvo-sim: COM%1 -> (/dev/\\S+)$").arg(com));
        const QRegularExpressionMatch match = pattern.match(line);
        return match.hasMatch() ? match.captured(1) : QString();
    }
    // The pty it published at its start.
    QString Device() const { return FDevice; }
    QString Port() const { return QStringLiteral("COM%1").arg(FCom); }

    bool Running() const { return FProcess.state() != QProcess::NotRunning; }
    qint64 Pid() const { return FProcess.processId(); }
    bool Signal(int number) {
        const qint64 pid = FProcess.processId();
        return Running() && pid > 0 && ::kill(pid_t(pid), number) == 0;
    }
    // Its line pulled out and plugged in again (it says so on its output).
    bool Pull() { return Signal(SIGUSR1); }
    bool Plug() { return Signal(SIGUSR2); }

    // Waits for it to end on its own; true when it did before the deadline.
    bool Finish(int timeoutMs = kWaitMs) {
        return !Running() || FProcess.waitForFinished(timeoutMs);
    }
    // SIGTERM, then SIGKILL after the deadline; true when it ended on the
    // SIGTERM as kolvo-sim ends, by itself with status 0 (or had ended so
    // already, or never ran).
    bool Stop(int timeoutMs = kWaitMs) {
        if (!Running())
            return EndedCleanly();
        FProcess.terminate();
        const bool ended = Finish(timeoutMs);
        if (!ended) {
            FProcess.kill();
            FProcess.waitForFinished(kWaitMs);
        }
        return ended && EndedCleanly();
    }
    bool EndedCleanly() const {
        return FProcess.exitStatus() == QProcess::NormalExit && FProcess.exitCode() == 0;
    }

    QProcess& Process() { return FProcess; }

private:
    QProcess FProcess;
    QStringList FLines;
    QString FDevice;
    int FCom = 0;
};
