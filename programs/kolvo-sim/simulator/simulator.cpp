/*
 * Simulates a controller behind a pty line. Bytes from the PC pass through the paced input channel
 * into OnInput. In boot loader mode they feed the boot loader; otherwise the request parser turns
 * them into frames, and the burner model answers those frames. Replies pass the fault injector,
 * and SendAfter queues delayed pieces in FPending in due order. The single-shot send timer drains
 * that queue into the paced output channel, which writes to the line. Model time advances on its
 * own timer and again before each answer, while pulling the line throws away the queue, both
 * channels, the parser state and any half-read boot record. Start is called after construction;
 * Stop, also run by the destructor, saves boot records and pulls the line.
 */
#include "simulator.h"

#include <QFile>

#include <cmath>
#include <cstdio>

namespace {

// Timer period only; Tick measures the real time since the previous tick, so a late or extra tick
// does not distort model time.
constexpr int kModelPeriodMs = 100;

// Flushed after each message so a process reading stdout sees the line at once instead of when the
// buffer fills.
void PrintLine(const QString& text) {
    std::fputs(("kolvo-sim: " + text + '\n').toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

} // namespace

// Members are built in declaration order, so FRegisters exists before FModel is built from it.
// FInput and FOutput get a character time of 0 with --fast, so their bytes are not held back for
// line pace.
Simulator::Simulator(const SimOptions& options, QObject* parent)
    : QObject(parent), FOptions(options), FRegisters(options.version),
      FModel(FRegisters, options.model), FFaults(options.faults, options.seed + 1),
      FBootLoader(options.bootLoaderSettings), FLine(options.comNumber),
      // A character written into the pty is only complete on a real line one
      // character time later, in either direction.
      FInput(
          options.fast ? 0.0 : PacedQueue::kCharTime19200, true, [this] { return Now(); },
          [this](const QByteArray& bytes) { OnInput(bytes); }),
      FOutput(
          options.fast ? 0.0 : PacedQueue::kCharTime19200, true, [this] { return Now(); },
          [this](const QByteArray& bytes) { FLine.Write(bytes); }) {
    // The clock starts here: transcript times and FPending due times are seconds since
    // construction.
    FClock.start();
    // Bytes read from the pty reach OnInput only through FInput, so a request is handled once its
    // characters would have arrived on the line.
    connect(&FLine, &PtyLine::Received, &FInput, &PacedChannel::Push);
    FModelTimer.setInterval(kModelPeriodMs);
    connect(&FModelTimer, &QTimer::timeout, this, &Simulator::Tick);
    // Armed only for the front of FPending, by SendAfter when the queue was empty and by SendDue
    // after draining.
    FSendTimer.setSingleShot(true);
    FSendTimer.setTimerType(Qt::PreciseTimer);
    connect(&FSendTimer, &QTimer::timeout, this, &Simulator::SendDue);
    FReplugTimer.setSingleShot(true);
    connect(&FReplugTimer, &QTimer::timeout, this, &Simulator::PlugLine);
}

// Stop may run twice (explicitly and here); the second boot record save returns at once because
// FRecordsSaved is already true.
Simulator::~Simulator() {
    Stop();
}

double Simulator::Now() const {
    return FClock.nsecsElapsed() / 1e9;
}

// The transcript opens first so the PLUG note written by Announce lands in it. The line is plugged
// before any timer starts, so an early return leaves no timer running. The pull time is converted
// to milliseconds, e.g. 2.5 s gives 2500.
bool Simulator::Start(QString& error) {
    if (!FOptions.transcriptFile.isEmpty() && !FTranscript.Open(FOptions.transcriptFile, error))
        return false;
    if (!FLine.Plug(error))
        return false;
    Announce();
    if (!FOptions.bootLoader) {
        // Reset just before the model timer starts, so the first Tick advances only by the time
        // since Start.
        FLastTick = Now();
        FModelTimer.start();
    }
    if (FOptions.pullAfter >= 0)
        QTimer::singleShot(int(FOptions.pullAfter * 1000), this, &Simulator::PullLine);
    return true;
}

void Simulator::Stop() {
    FModelTimer.stop();
    FReplugTimer.stop();
    SaveBootLoaderRecords();
    FLine.Pull();
}

void Simulator::Announce() {
    PrintLine(QStringLiteral("COM%1 -> %2").arg(FOptions.comNumber).arg(FLine.DevicePath()));
    FTranscript.Note(Now(), "PLUG " + FLine.DevicePath().toLocal8Bit());
}

// Text registers and codes the register set does not know are skipped. Values are printed in
// uppercase hex without padding, e.g. 90 gives "5A".
void Simulator::PrintHoldings() {
    Tick(); // the values of this moment
    QString line = QStringLiteral("holds");
    for (const RegisterInfo& info : Registers::All()) {
        if (info.type == RegType::Text || !FRegisters.Knows(info.code))
            continue;
        line += QStringLiteral(" %1=%2").arg(
            QChar::fromLatin1(info.code),
            QString::number(FRegisters.Value(info.code), 16).toUpper());
    }
    PrintLine(line);
}

// A second pull while unplugged does nothing. Everything in flight is discarded so that after a
// replug the PC starts on a fresh line. A negative replugAfter leaves the line pulled.
void Simulator::PullLine() {
    if (!FLine.IsPlugged())
        return;
    FLine.Pull();
    FPending.clear();
    FSendTimer.stop();
    FInput.Clear();
    FOutput.Clear();
    FParser.Reset();
    FBootLoader.AbandonRecord();
    PrintLine(QStringLiteral("COM%1 pulled").arg(FOptions.comNumber));
    FTranscript.Note(Now(), "PULL");
    if (FOptions.replugAfter >= 0)
        FReplugTimer.start(int(FOptions.replugAfter * 1000));
}

void Simulator::PlugLine() {
    // Stopped first so a manual plug cancels an automatic replug still waiting. A failed plug is
    // printed and not retried.
    FReplugTimer.stop();
    if (FLine.IsPlugged())
        return;
    QString error;
    if (!FLine.Plug(error)) {
        PrintLine(error);
        return;
    }
    Announce();
}

void Simulator::Tick() {
    const double now = Now();
    // Wall time since the last tick times the speed factor, e.g. 0.1 s at speed 10 advances the
    // model by 1 s.
    FModel.Advance((now - FLastTick) * FOptions.speed);
    FLastTick = now;
}

void Simulator::OnInput(const QByteArray& bytes) {
    // The mode is fixed for the run. The parser returns a frame only when one is complete, so
    // several frames in one chunk are handled in order.
    for (char c : bytes) {
        if (FOptions.bootLoader) {
            HandleBootLoader(c);
        } else if (auto frame = FParser.Feed(c)) {
            HandleFrame(*frame);
        }
    }
}

void Simulator::HandleFrame(const Frame& frame) {
    // Logged as RX even without a request; only a frame carrying a request reaches the model, and
    // a reply is sent only if the model gives one.
    FTranscript.Log(Now(), "RX", frame.text);
    if (!frame.request)
        return;
    // Bring the model up to this moment so the answer is current.
    Tick();
    if (const auto reply = FModel.Handle(*frame.request))
        SendReply(*reply);
}

void Simulator::SendReply(const QByteArray& reply) {
    // A dropped reply is logged as DROP and never sent. The pieces of a split or late reply each
    // go through SendAfter, which keeps them in order.
    const ReplyPlan plan = FFaults.Plan(reply);
    if (plan.dropped) {
        FTranscript.Log(Now(), "DROP", reply);
        return;
    }
    for (const ReplyPlan::Piece& piece : plan.pieces)
        SendAfter(piece.bytes, piece.delay, "TX");
}

// Trace: queue empty and delay 0 gives due = now, sent at once. If the queue's last piece is due
// at now+0.3 and delay is 0.1, due becomes now+0.3. The timer is started only when this piece
// became the front. Rounding up with ceil keeps it from firing early, e.g. 0.0004 s gives 1 ms.
void Simulator::SendAfter(const QByteArray& bytes, double delay, const char* direction) {
    const double now = Now();
    // A piece held back (a late or split reply) holds back what follows:
    // bytes on a serial line never overtake each other.
    const double due =
        FPending.empty() ? now + std::max(0.0, delay) : std::max(now + delay, FPending.back().due);
    if (FPending.empty() && due <= now) {
        SendNow(bytes, direction);
        return;
    }
    FPending.push_back({due, bytes, direction});
    if (FPending.size() == 1)
        FSendTimer.start(std::max(0, int(std::ceil((due - now) * 1000))));
}

void Simulator::SendNow(const QByteArray& bytes, const char* direction) {
    // The time logged is when the bytes enter FOutput, not when the paced bytes reach the line.
    FTranscript.Log(Now(), direction, bytes);
    FOutput.Push(bytes);
}

void Simulator::SendDue() {
    // Due times never decrease along the queue, so stopping at the first piece not yet due leaves
    // nothing due behind it.
    while (!FPending.empty() && FPending.front().due <= Now()) {
        const Pending piece = FPending.front();
        FPending.pop_front();
        SendNow(piece.bytes, piece.direction);
    }
    if (!FPending.empty())
        FSendTimer.start(std::max(0, int(std::ceil((FPending.front().due - Now()) * 1000))));
}

// The echo goes straight to FOutput with no transcript entry. A completed record is logged as RX.
// A status reply goes through SendAfter with its own delay.
void Simulator::HandleBootLoader(char c) {
    const BootStep step = FBootLoader.Feed(c);
    if (!step.echo.isEmpty())
        FOutput.Push(step.echo);
    if (!step.record.isEmpty())
        FTranscript.Log(Now(), "RX", step.record);
    if (!step.status.isEmpty()) {
        // The flag starts true, so nothing is written until a status has been produced; each new
        // status makes a later save write the file again.
        FRecordsSaved = false;
        SendAfter(step.status, step.statusDelay, "TX");
    }
    if (step.finished) {
        PrintLine(QStringLiteral("boot loader: download finished, %1 records accepted")
                      .arg(FBootLoader.Accepted().size()));
        SaveBootLoaderRecords();
    }
}

void Simulator::SaveBootLoaderRecords() {
    // The flag is set before the path is checked, so an empty path or an unopenable file also
    // counts as saved and is not retried.
    if (!FOptions.bootLoader || FRecordsSaved)
        return;
    FRecordsSaved = true;
    const QString& path = FOptions.bootLoaderSettings.outputFile;
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        PrintLine(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        return;
    }
    // Each accepted record is written on its own line ending in LF, replacing any earlier contents
    // of the file.
    for (const QByteArray& record : FBootLoader.Accepted())
        file.write(record + '\n');
    file.close(); // the file is complete before anyone is told it is there
    PrintLine(QStringLiteral("boot loader: %1 records written to %2")
                  .arg(FBootLoader.Accepted().size())
                  .arg(path));
}
