/*
 * Runs the sim executable as a child process and talks to it as a PC would, over the
 * pseudo-terminal it publishes as a COMn symlink in a temporary runtime folder. SimProcess adds
 * that folder and the child's kept error output to TKolvoSim. Port opens the link raw at 19200
 * baud with POSIX calls and reads replies up to a terminator or a deadline. Most tests launch with
 * options, take the announced device from the child's first output line before opening the port,
 * then end the child with a signal and check its exit and cleanup.
 */
#include "tst_simprogram.h"

#include "kolvosim.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The default deadline for ReadUntil, and so for every Ask; a timed-out read returns what it has,
// so the following QCOMPARE fails instead of the test hanging.
constexpr int kTimeoutMs = 5000;

// kolvo-sim with its link folder in a temporary XDG_RUNTIME_DIR, its error
// output kept for the test to read.
class SimProcess : public TKolvoSim {
public:
    // FRuntime is a member, so it exists before this body runs and its path can be handed over;
    // both calls happen before any test can call Launch.
    SimProcess() {
        KeepErrorOutput();
        SetRuntimeFolder(FRuntime.path());
    }
    ~SimProcess() { Stop(); } // before its folder goes

    // Named COM plus the number given to --com under a glodrik subfolder, e.g. 45 gives
    // <runtime>/glodrik/COM45.
    QString LinkPath(int comNumber) const {
        return FRuntime.filePath(QStringLiteral("glodrik/COM%1").arg(comNumber));
    }
    QString TempFile(const QString& name) const { return FRuntime.filePath(name); }

private:
    // Removed with its contents when the SimProcess is destroyed, after the destructor body has
    // already stopped the child.
    QTemporaryDir FRuntime;
};

// The PC's side of the line, opened through the published link with plain POSIX calls.
class Port {
public:
    ~Port() { Close(); }

    // O_NOCTTY keeps the pty from becoming the test's controlling terminal, and O_NONBLOCK lets
    // ReadUntil wait in poll rather than in read. If tcgetattr or tcsetattr fails, the descriptor
    // stays open until Close or the destructor.
    bool Open(const QString& path) {
        FFd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (FFd < 0)
            return false;
        termios mode{};
        if (::tcgetattr(FFd, &mode) != 0)
            return false;
        ::cfmakeraw(&mode);
        ::cfsetispeed(&mode, B19200);
        ::cfsetospeed(&mode, B19200);
        // Raw mode turns off echo and line editing, so bytes pass as sent; at 19200 baud a 10-bit
        // character takes about 0.52 ms.
        return ::tcsetattr(FFd, TCSANOW, &mode) == 0;
    }

    void Close() {
        if (FFd >= 0)
            ::close(FFd);
        FFd = -1;
    }

    // A short or failed write counts as failure.
    bool Send(const QByteArray& bytes) {
        return ::write(FFd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    }

    // Reads until the received text ends with end (or holds count bytes); whatever came
    // by the deadline otherwise.
    QByteArray ReadUntil(const QByteArray& end, int timeoutMs = kTimeoutMs) {
        QByteArray received;
        QDeadlineTimer deadline(timeoutMs);
        // Stops once the accumulated bytes end with end, e.g. " V1.07\r" when waiting for "\r";
        // bytes that came after end in the same read stay in the result.
        while (!received.endsWith(end) && !deadline.hasExpired()) {
            pollfd p{FFd, POLLIN, 0};
            // Waits at most the time left but never 0 ms, which would spin; a timeout or an error
            // just loops back to the deadline check.
            if (::poll(&p, 1, int(std::max<qint64>(1, deadline.remainingTime()))) <= 0)
                continue;
            char buffer[256];
            // A read returning 0 or -1 adds nothing, and the loop goes on polling until the
            // deadline.
            const ssize_t n = ::read(FFd, buffer, sizeof(buffer));
            if (n > 0)
                received.append(buffer, int(n));
        }
        return received;
    }

    // Empty if the write fails; otherwise everything read until it ends in \r.
    QByteArray Ask(const QByteArray& request) {
        if (!Send(request))
            return QByteArray();
        return ReadUntil("\r");
    }

private:
    int FFd = -1;
};

} // namespace

void TestSimProgram::protocolOverThePty() {
    SimProcess sim;
    const QString transcript = sim.TempFile(QStringLiteral("transcript.txt"));
    QVERIFY(sim.Launch({"--com", "45", "--fast", "--transcript", transcript}));
    // An empty result means the first line did not announce a device for COM45.
    const QString device = SimProcess::DeviceOf(sim.ReadLine(), 45);
    QVERIFY(!device.isEmpty());
    const QFileInfo link(sim.LinkPath(45));
    QVERIFY(link.isSymLink());
    QCOMPARE(link.symLinkTarget(), device);
    // 0077 covers the group and other permission bits; none may be set on the folder holding the
    // link.
    QCOMPARE(QFileInfo(link.absolutePath()).permissions() & 0077, QFile::Permissions());

    Port port;
    QVERIFY(port.Open(link.filePath()));
    QVERIFY(QRegularExpression(QStringLiteral("^ C[0-9A-F]{2}\r$"))
                .match(QString::fromLatin1(port.Ask(" RC\r")))
                .hasMatch());
    QCOMPARE(port.Ask(" Wa0123\r"), QByteArray(" a0123\r"));
    const QByteArray temperature = port.Ask(" Ra\r");
    QVERIFY(QRegularExpression(QStringLiteral("^ a[0-9A-F]{4}\r$"))
                .match(QString::fromLatin1(temperature))
                .hasMatch());
    // Written, it moves on from there with the model.
    QVERIFY(std::abs(temperature.mid(2, 4).toInt(nullptr, 16) - 0x123) <= 3);
    QCOMPARE(port.Ask(" RV\r"), QByteArray(" V1.07\r"));
    // An unknown code has no answer: the next reply is the next request's.
    QCOMPARE(port.Ask(" Rq\r RK\r"), QByteArray(" K03\r"));
    // Noise, a restarted frame and a request in pieces.
    QVERIFY(port.Send("#x WA"));
    QVERIFY(port.Send(" R"));
    QCOMPARE(port.Ask("g\r"), QByteArray(" g1F\r"));

    // SIGTERM must give a normal exit with code 0 and remove the link.
    sim.Signal(SIGTERM);
    QVERIFY(sim.Finish());
    QCOMPARE(sim.Process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.Process().exitCode(), 0);
    QVERIFY(!QFileInfo(link.filePath()).isSymLink());

    QFile file(transcript);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Rows are a seconds.microseconds stamp, RX or TX, and the quoted frame with \r written out as
    // backslash and r; rows that do not match are skipped.
    const QRegularExpression line(QStringLiteral("^\\d+\\.\\d{6} (RX|TX) \"(.*)\"$"));
    QStringList frames;
    for (const QByteArray& row : text.split('\n')) {
        const QRegularExpressionMatch match = line.match(QString::fromLatin1(row));
        if (match.hasMatch())
            frames << match.captured(1) + ' ' + match.captured(2);
    }
    // The reply to RC carries varying hex digits, so it is taken from the list itself and checked
    // on the next line; on failure the whole list is printed.
    QVERIFY2(frames.mid(0, 4) ==
                 (QStringList{"RX  RC\\r", frames.value(1), "RX  Wa0123\\r", "TX  a0123\\r"}),
             qPrintable(frames.join('|')));
    QVERIFY(frames.value(1).startsWith(QLatin1String("TX  C")));
    // Rq got no reply but is still logged as received.
    QVERIFY(frames.contains(QLatin1String("RX  Rq\\r")));
    QVERIFY(frames.contains(QLatin1String("TX  g1F\\r")));
}

// The first, untimed exchange keeps start-up out of the measurement.
void TestSimProgram::repliesTakeLineTime() {
    SimProcess sim;
    QVERIFY(sim.Launch({"--com", "44"}));
    QVERIFY(!SimProcess::DeviceOf(sim.ReadLine(), 44).isEmpty());
    Port port;
    QVERIFY(port.Open(sim.LinkPath(44)));
    QCOMPARE(port.Ask(" RV\r"), QByteArray(" V1.07\r"));
    // Four characters in and seven out at 0.52 ms each take at least 5 ms.
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(port.Ask(" RV\r"), QByteArray(" V1.07\r"));
    const qint64 elapsed = clock.nsecsElapsed();
    // In nanoseconds, so the window is 5 ms to 500 ms; the upper bound only catches a hang.
    QVERIFY2(elapsed >= 5'000'000 && elapsed < 500'000'000, qPrintable(QString::number(elapsed)));
    sim.Signal(SIGINT);
    QVERIFY(sim.Finish());
    QCOMPARE(sim.Process().exitCode(), 0);
}

// After SIGUSR1 the sim announces the pull, removes the link and stops answering on the old
// device, then with --replug-after 0.2 announces a new device under the same link.
void TestSimProgram::pulledLineComesBack() {
    SimProcess sim;
    QVERIFY(sim.Launch({"--com", "43", "--fast", "--replug-after", "0.2"}));
    const QString first = SimProcess::DeviceOf(sim.ReadLine(), 43);
    QVERIFY(!first.isEmpty());
    Port port;
    QVERIFY(port.Open(sim.LinkPath(43)));
    QCOMPARE(port.Ask(" RK\r"), QByteArray(" K03\r"));

    sim.Signal(SIGUSR1);
    QCOMPARE(sim.ReadLine(), QStringLiteral("kolvo-sim: COM43 pulled"));
    QVERIFY(!QFileInfo(sim.LinkPath(43)).isSymLink());
    // The old device is dead: the sim no longer answers on it.
    port.Send(" RK\r");
    // 100 ms is enough to show silence without waiting out the default deadline.
    QCOMPARE(port.ReadUntil("\r", 100).endsWith("\r"), false);
    port.Close();

    // The next output line announces the replugged device.
    const QString second = SimProcess::DeviceOf(sim.ReadLine(), 43);
    QVERIFY(!second.isEmpty());
    QCOMPARE(QFileInfo(sim.LinkPath(43)).symLinkTarget(), second);
    QVERIFY(port.Open(sim.LinkPath(43)));
    QCOMPARE(port.Ask(" RK\r"), QByteArray(" K03\r"));

    sim.Signal(SIGTERM);
    QVERIFY(sim.Finish());
    QCOMPARE(sim.Process().exitCode(), 0);
    QVERIFY(!QFileInfo(sim.LinkPath(43)).isSymLink());
}

// In boot-loader mode the sim echoes each character of an Intel HEX record, then sends . for an
// accepted record, F for a refused one, and S after the end record; --bl-fail 2 refuses the second
// record, and its resend is accepted.
void TestSimProgram::bootLoaderDownload() {
    SimProcess sim;
    const QString output = sim.TempFile(QStringLiteral("records.hex"));
    QVERIFY(sim.Launch({"--com", "46", "--bootloader", "--bl-output", output, "--bl-fail", "2"}));
    QVERIFY(!SimProcess::DeviceOf(sim.ReadLine(), 46).isEmpty());
    Port port;
    QVERIFY(port.Open(sim.LinkPath(46)));

    const QByteArray data(":0400000001020304F2");
    const QByteArray again(":02001000AABB89");
    const QByteArray end(":00000001FF");
    QVERIFY(port.Send("\r\n"));
    // The bare CR LF is echoed back before any record is sent.
    QCOMPARE(port.ReadUntil("\n"), QByteArray("\r\n"));
    // Echoed character by character, then the status.
    for (char c : data.chopped(1)) {
        QVERIFY(port.Send(QByteArray(1, c)));
        QCOMPARE(port.ReadUntil(QByteArray(1, c)), QByteArray(1, c));
    }
    QVERIFY(port.Send(data.right(1)));
    QCOMPARE(port.ReadUntil("."), data.right(1) + ".");
    QVERIFY(port.Send(again));
    // A record sent whole is echoed whole, followed by F.
    QCOMPARE(port.ReadUntil("F"), again + "F");
    QVERIFY(port.Send(again));
    QCOMPARE(port.ReadUntil("."), again + ".");
    QVERIFY(port.Send(end));
    QCOMPARE(port.ReadUntil("S"), end + "S");

    // data, again on its second try, and end make three; the refused attempt is not counted.
    QCOMPARE(sim.ReadLine(),
             QStringLiteral("kolvo-sim: boot loader: download finished, 3 records accepted"));
    QVERIFY(sim.ReadLine().contains(QLatin1String("3 records written")));
    QFile file(output);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Each accepted record appears once, newline-ended, with no copy of the refused attempt.
    QCOMPARE(file.readAll(), data + '\n' + again + '\n' + end + '\n');

    sim.Signal(SIGTERM);
    QVERIFY(sim.Finish());
    QCOMPARE(sim.Process().exitCode(), 0);
}

// The sim rejects --com 77: it exits non-zero, names --com on stderr and never publishes a link.
void TestSimProgram::badOptionExitsNonZero() {
    SimProcess sim;
    // Launch still succeeds, because the child starts and then exits on its own.
    QVERIFY(sim.Launch({"--com", "77"}));
    QVERIFY(sim.Finish());
    QVERIFY(sim.Process().exitCode() != 0);
    QVERIFY(sim.Process().readAllStandardError().contains("--com"));
    QVERIFY(!QFileInfo(sim.LinkPath(77)).exists());
}
