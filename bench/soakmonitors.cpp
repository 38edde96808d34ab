/*
 * Instruments the soak from the user-interface thread and one watchdog thread. A 10 ms timer
 * records the gaps between its firings and publishes a steady-clock heartbeat that the watchdog
 * polls, ending the process on silence or an overrun deadline. A one-second timer samples resident
 * memory and heap less the soak's own bookkeeping, and fixes a baseline once a set time has
 * passed. The box catcher replaces the application's box and port-prompt hooks for its lifetime,
 * and the pending watch polls every 10 ms for waiting writes whose value the point no longer
 * holds.
 */
#include "soakmonitors.h"

#include "soakrecord.h"
#include "tapdcomport.h"
#include "tformmain.h"
#include "tglodrikapplication.h"
#include "tmessagebox.h"
#include "tprocessimage.h"

#include <QFile>

#include <chrono>
#include <cstdio>
#include <ctime>

#include <malloc.h>

#include <unistd.h>

namespace {

constexpr int kStallTickMs = 10;
// A gap over this counts as long; only the first kLongGapsKept long gaps are kept in detail.
constexpr qint64 kLongGapMs = 100;
constexpr int kLongGapsKept = 20;
constexpr int kMemoryTickMs = 1000;
constexpr int kPendingTickMs = 10;

// Device paths differ from one simulator to the next; the texts are counted without them.
QString WithoutDeviceNumber(QString text) {
    // Only the first "pts/" is rewritten, with the digits after it: "cannot open /dev/pts/7"
    // becomes "cannot open /dev/pts/N".
    const qsizetype at = text.indexOf(QLatin1String("pts/"));
    if (at < 0)
        return text;
    qsizetype end = at + 4;
    while (end < text.size() && text.at(end).isDigit())
        ++end;
    return text.replace(at, end - at, QStringLiteral("pts/N"));
}

// The error-box hook found when the catcher was made, put back by its destructor.
std::function<void(const QString&, const QString&)> previousErrorBox;

} // namespace

qint64 SteadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// --- TStallMonitor ---

namespace {

// Processor time of the calling thread.
qint64 ThreadCpuMs() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // Seconds and nanoseconds folded into whole milliseconds.
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

} // namespace

TStallMonitor::TStallMonitor() {
    FTimer.setInterval(kStallTickMs);
    // A precise timer so the 10 ms interval is not coarsened, which would show as false gaps.
    FTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Tick(); });
    FClock.start();
}

void TStallMonitor::Start() {
    // Resets the starting points, so the first gap is measured from Start, not from construction.
    FLast = FClock.elapsed();
    FLastCpu = ThreadCpuMs();
    FHeartbeat = SteadyMs();
    FTimer.start();
}

void TStallMonitor::Tick() {
    const qint64 now = FClock.elapsed();
    // For firings at 10 ms and 250 ms the gap is 240 ms, a long gap; the thread's processor time
    // over the same span tells a busy thread from a waiting one.
    const qint64 gap = now - FLast;
    FLast = now;
    FHeartbeat = SteadyMs();
    const qint64 cpu = ThreadCpuMs();
    // FOver100 counts every long gap; the list stops growing after kLongGapsKept.
    if (gap > kLongGapMs && ++FOver100 <= kLongGapsKept)
        FLongGaps.append({gap, SteadyMs(), cpu - FLastCpu});
    FLastCpu = cpu;
    if (gap > FLargest) {
        FLargest = gap;
        FLargestAt = now;
        FLargestAtSteady = SteadyMs();
    }
}

// --- THangWatchdog ---

THangWatchdog::THangWatchdog(const std::atomic<qint64>& heartbeat, qint64 silenceMs, qint64 totalMs)
    : FHeartbeat(heartbeat), FThread([this, silenceMs, totalMs] { Watch(silenceMs, totalMs); }) {}

// The join can wait up to one 200 ms sleep of the watch loop.
THangWatchdog::~THangWatchdog() {
    FDone = true;
    FThread.join();
}

void THangWatchdog::Watch(qint64 silenceMs, qint64 totalMs) {
    const qint64 start = SteadyMs();
    while (!FDone) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const qint64 now = SteadyMs();
        const qint64 sinceStart = now - start;
        // A heartbeat of 0 means the stall monitor has not started, so silence reads as 0 and only
        // the deadline applies.
        const qint64 silence = FHeartbeat.load() > 0 ? now - FHeartbeat.load() : 0;
        const char* reason = nullptr;
        if (silence > silenceMs)
            reason = "hang: the user-interface thread stopped running its events";
        else if (sinceStart > totalMs)
            reason = "hang: the soak overran its deadline";
        if (reason) {
            // Flushed first because _exit skips destructors and the stdio flush at exit.
            std::printf("soak: FAIL (%s)\n", reason);
            std::fflush(stdout);
            ::_exit(1); // the simulators get SIGTERM as their parent goes
        }
    }
}

// --- TMemorySampler ---

TMemorySampler::TMemorySampler(qint64 baselineAtMs, std::function<qint64()> objectCount,
                               std::function<qint64()> soakOwnBytes)
    : FBaselineAt(baselineAtMs), FObjectCount(std::move(objectCount)),
      FSoakOwnBytes(std::move(soakOwnBytes)) {
    FTimer.setInterval(kMemoryTickMs);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Sample(); });
}

void TMemorySampler::Start() {
    FClock.start();
    FTimer.start();
}

qint64 TMemorySampler::ResidentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 2)
        return 0;
    // The second field of statm is resident pages; 0 comes back if the file cannot be read or is
    // short.
    return fields.at(1).toLongLong() * ::sysconf(_SC_PAGESIZE);
}

qint64 TMemorySampler::HeapInUseBytes() {
    const struct mallinfo2 info = ::mallinfo2();
    // Bytes handed out from the arena plus those in separately mapped blocks.
    return qint64(info.uordblks + info.hblkhd);
}

void TMemorySampler::Sample() {
    // The five sample lists count at their capacity, 8 bytes a slot, since that is what they take
    // from memory.
    const qint64 samplesBytes =
        (FSamples.capacity() + FHeapSamples.capacity() + FObjectSamples.capacity() +
         FOwnSamples.capacity() + FRecordSamples.capacity()) *
        qint64(sizeof(qint64));
    const qint64 own = samplesBytes + (FSoakOwnBytes ? FSoakOwnBytes() : 0);
    FLast = ResidentBytes() - own;
    FSamples.append(FLast);
    FOwnSamples.append(own);
    FHeapSamples.append(HeapInUseBytes() - own);
    if (FObjectCount)
        FObjectSamples.append(FObjectCount());
    if (RecordCount)
        FRecordSamples.append(RecordCount());
    // The baseline is the first sample taken once FBaselineAt ms have passed since Start, and the
    // peak starts from it; while the sample is 0 or less the baseline stays unset and is tried
    // again.
    if (FBaseline == 0 && FClock.elapsed() >= FBaselineAt)
        FBaseline = FPeak = FLast;
    else if (FBaseline > 0)
        FPeak = std::max(FPeak, FLast);
}

// --- TBoxCatcher ---

TBoxCatcher::TBoxCatcher() {
    previousErrorBox = TGlodrikApplication::ErrorBox;
    TGlodrikApplication::ErrorBox = [this](const QString&, const QString& text) {
        Take(QStringLiteral("error box"), text);
    };
    // Every message box is answered with false, whatever its kind.
    TMessageBox::Override = [this](TMessageBox::TKind, const QString& text, bool) {
        Take(QStringLiteral("message box"), text);
        return false;
    };
    TApdComPort::PortPrompt = [this](QObject* port) -> std::optional<int> {
        ++FPortPrompts;
        const auto* apd = qobject_cast<TApdComPort*>(port);
        // Answers with the port last used; a port never used leaves the prompt unanswered.
        if (apd && apd->LastComNumber() > 0)
            return apd->LastComNumber(); // "OK" on the port offered first
        ++FPortPromptsUnanswered;
        return std::nullopt;
    };
}

// Only the error-box hook is restored; the message-box and port-prompt hooks are cleared.
TBoxCatcher::~TBoxCatcher() {
    TGlodrikApplication::ErrorBox = previousErrorBox;
    TMessageBox::Override = nullptr;
    TApdComPort::PortPrompt = nullptr;
}

void TBoxCatcher::Take(const QString& kind, const QString& text) {
    const QString key = kind + QStringLiteral(": \"") + WithoutDeviceNumber(text) + u'"';
    // Counted as expected or not by the flag at the moment the box comes; FCount counts both.
    ++(FExpected ? FExpectedBoxes : FUnexpectedBoxes)[key];
    ++FCount;
}

// --- TPendingWatch ---

TPendingWatch::TPendingWatch(TFormMain& form) : FForm(form) {
    FTimer.setInterval(kPendingTickMs);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Look(); });
}

void TPendingWatch::Look() {
    for (TZuIO* point : FForm.Image().Points()) {
        const char code = point->MsgCode();
        // A point with no write waiting is forgotten, so its next waiting write counts afresh.
        if (!point->WriteRequest) {
            FCounted.remove(code);
            continue;
        }
        const std::optional<int> pending = WriteFrameValue(point->WriteMsg);
        // Skipped: a frame with no value in it, a frame whose value matches the point's low 16
        // bits, or the same frame already counted, so a frame counts once however long it waits.
        if (!pending || *pending == (point->Value() & 0xFFFF) ||
            FCounted.value(code) == point->WriteMsg)
            continue;
        FCounted[code] = point->WriteMsg;
        ++FOverwritten;
        ++FByCode[code];
    }
}
