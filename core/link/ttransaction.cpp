#include "ttransaction.h"

#include "eventtimer.h"
#include "frames.h"
#include "linkview.h"
#include "tapdcomport.h"
#include "tzubit.h"
#include "tzuiolist.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The longest the reply wait sleeps without looking at the clock.
constexpr int kLongestSleepMs = 50;

// The events of the window wait at most this long between two runs while
// the wait takes characters, as long as an idle pass's sleep.
constexpr auto kEventsFresh = std::chrono::milliseconds(1);

} // namespace

QString FrameCaption(const QByteArray& frame) {
    return QString::fromLatin1(frame);
}

TTransaction::TTransaction(const TLinkParts& parts)
    : TReplyBook(*parts.IOList, parts.Inputs, parts.FotoCell, TAcceptance::AnyReply),
      FParts(parts) {
    FWake.setSingleShot(true);
    FWake.setTimerType(Qt::PreciseTimer);
}

TTransaction::~TTransaction() = default;

bool TTransaction::SendMsg(const QByteArray& frame, TZuIO* writing) {
    TReplyAssembler reply;
    TApdComPort& port = *FParts.ComPort1;
    if (!port.Open())
        return false;
    port.PutString(frame);
    const auto sent = Clock::now();
    FParts.View->ShowFrame(FrameCaption(frame));
    // The request goes out and its reply comes back at line pace, as long
    // after sending as last time: nothing worth waking for comes before all
    // but its last character are in. The first pass then runs the events
    // held meanwhile.
    RestUnlessWaiting(sent + Pace.RestAfterSending(frame, port.CharTime()));

    EventTimer timer;
    NewTimerSecs(timer, 1);
    // A pass with no character waiting sleeps until something happens: a
    // character (the port's read notifier wakes the event loop), an event of
    // the window, or this timer. The timer is set to the time left, at most
    // kLongestSleepMs, so that a clock other than the real one (tests run it
    // faster) still ends the wait soon after its time-out. Sleeping on the
    // line instead of a millisecond at a time saves most of the wake-ups of
    // a transaction.
    //
    // When the events were last run. A pass sooner than kEventsFresh after
    // that (the last character's rest, or the sleep on the line just ended)
    // would find none waiting and spend a round of the event loop on it.
    Clock::time_point eventsRun{};
    int received = 0;
    do {
        port.ProcessCommunications();
        // Handlers run here: a disconnect, even the window closing, ends
        // the wait at the lamp test below, before the port is used again.
        if (Clock::now() - eventsRun >= kEventsFresh) {
            QCoreApplication::processEvents();
            eventsRun = Clock::now();
            if (!FParts.View->Connected())
                return false;
        }
        if (port.CharReady()) {
            Take(reply, received, frame, timer);
        } else {
            FWake.start(std::clamp(MsUntilExpired(timer), 1, kLongestSleepMs));
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            eventsRun = Clock::now();
            FWake.stop();
            // Handlers may have run during the sleep as well.
            if (!FParts.View->Connected())
                return false;
            // The character that ended the sleep is taken in the same pass,
            // so each character of a reply costs one sleep, not two passes.
            if (port.CharReady())
                Take(reply, received, frame, timer);
        }
    } while (!reply.Complete() && !TimerExpired(timer));

    // A reply the book does not take as the answer counts as none.
    const bool answered = reply.Complete() && Answers(reply.Text(), frame);
    if (answered)
        TReplyBook::Book(frame, reply.Text(), received, sent, writing);
    return answered;
}

void TTransaction::Take(TReplyAssembler& reply, int& received, const QByteArray& frame,
                        const EventTimer& timer) {
    TApdComPort& port = *FParts.ComPort1;
    // Every character already taken in from the line goes into the reply at
    // once: the driver hands a reply over in one piece when the program
    // looks late, and a pass of the wait for each character would look at
    // the line and dispatch events in vain. Only those already in: a line
    // that never stops sending still lets the wait reach its time-out.
    do {
        reply.Add(port.GetChar());
        ++received;
    } while (!reply.Complete() && port.InBuffUsed() > 0);
    if (reply.Complete())
        return;
    // A rest of a few milliseconds at most, within the time-out, like the
    // millisecond sleeps of a waiting loop: the events wait that long.
    const auto rest =
        std::min<std::chrono::microseconds>(Pace.Rest(frame, received, port.CharTime()),
                                            std::chrono::milliseconds(MsUntilExpired(timer)));
    RestUnlessWaiting(Clock::now() + rest);
}

bool TTransaction::RestUnlessWaiting(std::chrono::steady_clock::time_point until) {
    if (!Rests || until <= std::chrono::steady_clock::now())
        return false;
    // Characters already waiting came faster than the line's pace (an
    // adapter hands them over in packets): nothing to wait for.
    if (FParts.ComPort1->CharReady())
        return false;
    std::this_thread::sleep_until(until);
    return true;
}
