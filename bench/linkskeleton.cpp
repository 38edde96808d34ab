#include "linkskeleton.h"

#include "replypace.h"
#include "tapdcomport.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <thread>

TLinkSkeleton::TLinkSkeleton(TApdComPort& port, QByteArray codes)
    : FPort(port), FCodes(std::move(codes)), FWorker([this] {
          QMetaObject::invokeMethod(
              this, [this] { Step(); }, Qt::BlockingQueuedConnection);
      }) {}

TLinkSkeleton::~TLinkSkeleton() {
    Stop();
}

void TLinkSkeleton::Start() {
    FWorker.start();
}

void TLinkSkeleton::Stop() {
    FWorker.requestInterruption();
    // The worker may be waiting for a step that only this thread can run.
    while (!FWorker.wait(1))
        QCoreApplication::processEvents();
}

void TLinkSkeleton::TWorker::run() {
    while (!isInterruptionRequested()) {
        FStep();
        QThread::yieldCurrentThread();
    }
}

void TLinkSkeleton::Step() {
    using Clock = std::chrono::steady_clock;
    const char code = FCodes[FNext];
    const QByteArray frame = QByteArray(" R") + code + '\r';
    FNext = (FNext + 1) % int(FCodes.size());
    std::chrono::microseconds& lastTook = FLastTook[quint8(code)];
    FPort.PutString(frame);
    const auto sent = Clock::now();
    const auto charTime = FPort.CharTime();
    // At most the link's own longest rest: a reply that once came late
    // must not make every later wait as long.
    if (lastTook > 2 * charTime)
        std::this_thread::sleep_until(sent +
                                      std::min(TReplyPace::kLongestRest, lastTook - charTime));
    QCoreApplication::processEvents();
    QTimer wake; // never sleeps past the second a reply may take
    wake.setSingleShot(true);
    int received = 0;
    bool complete = false;
    while (!complete && Clock::now() - sent < std::chrono::seconds(1)) {
        while (!complete && FPort.CharReady()) {
            ++received;
            complete = FPort.GetChar() == '\r';
        }
        if (!complete) {
            wake.start(50);
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
    if (!complete)
        return;
    lastTook = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - sent);
    ++Replies;
    Chars += quint64(frame.size() + received);
}
