#include "bridgelink.h"

#include "parameterkeys.h"
#include "precisealarm.h"
#include "serialline.h"
#include "tprocessimage.h"
#include "tzuiolist.h"

#include <algorithm>

using namespace std::chrono;

namespace {

// How much earlier the next alarm tries after a reply that was whole at its alarm.
constexpr microseconds kEarlier{200};
// The longest a request sleeps for its reply: a reply of a dozen characters
// and the controller's turn-around take well under it.
constexpr microseconds kLongestReplyEnd{20000};

// How many timed-out requests a late reply is looked for among.
constexpr qsizetype kLateKept = 8;

// The kind of a request: its blank, letter and point code.
QByteArray Kind(const QByteArray& frame) {
    return frame.left(3);
}

} // namespace

TBridgeLink::TBridgeLink(TProcessImage& image, QObject* parent)
    : QObject(parent), FImage(image), FScheduler(*image.IOList()),
      FBook(*image.IOList(), image.Point(QStringLiteral("Inputs")),
            image.Bit(QStringLiteral("Inputs"), 0), TReplyBook::TAcceptance::RequestsOwnCode),
      FLine(new TSerialLine(this)), FRest(new TPreciseAlarm(this)) {
    FTimeout.setSingleShot(true);
    FTimeout.setTimerType(Qt::PreciseTimer);
    FRetry.setSingleShot(true);
    FParameters.setTimerType(Qt::CoarseTimer);
    connect(&FTimeout, &QTimer::timeout, this, &TBridgeLink::TimedOut);
    connect(&FRetry, &QTimer::timeout, this, [this] {
        if (FLine->IsOpen())
            Step();
        else
            TryOpen();
    });
    connect(&FParameters, &QTimer::timeout, this, [this] {
        for (const ParameterKey& key : ParameterKeys())
            ParameterPoint(FImage, key).UpdateRequest = true;
    });
    connect(FRest, &TPreciseAlarm::Ring, this, [this] {
        FWokeByAlarm = true;
        Take();
    });
    connect(FLine, &TSerialLine::WriteFailed, this, &TBridgeLink::Lost);
    connect(FLine, &TSerialLine::Drained, this, [this] {
        if (std::exchange(FStepWhenDrained, false))
            Step();
    });
    connect(FLine, &TSerialLine::Readable, this, [this] {
        if (Relaying() && FRelayStarted) {
            RelayTake();
            return;
        }
        FWokeByAlarm = false;
        Take();
    });
    SetParameterInterval(seconds(60));
}

TBridgeLink::~TBridgeLink() = default;

void TBridgeLink::Start(const QString& port) {
    FPort = port;
    FRunning = true;
    TryOpen();
}

void TBridgeLink::Stop() {
    FRunning = false;
    FTimeout.stop();
    FRetry.stop();
    FParameters.stop();
    FRest->Stop();
    FRequest.reset();
    FLine->Close();
    SetState(TState::Closed);
}

void TBridgeLink::SetParameterInterval(seconds interval) {
    FParameters.setInterval(interval);
}

void TBridgeLink::ReadAll() {
    FImage.IOList()->ReadAllAgain();
}

void TBridgeLink::TryOpen() {
    if (!FRunning)
        return;
    FDevice = TSerialLine::DevicePath(FPort);
    if (!FLine->Open(FDevice)) {
        const QString error =
            QStringLiteral("cannot open %1 (%2): %3; trying again every %4 s")
                .arg(FPort, FDevice.isEmpty() ? QStringLiteral("-") : FDevice, FLine->Error())
                .arg(kRetry.count() / 1000);
        if (error != FOpenError)
            Log(error);
        FOpenError = error;
        FRetry.start(kRetry);
        return;
    }
    FOpenError.clear();
    FLate.clear();
    FLongestReply = microseconds(0);
    // The controller found may be another one, or have changed: every
    // point is read again.
    ReadAll();
    FSilence.Start(steady_clock::now());
    FParameters.start();
    SetState(TState::Waiting, FDevice);
    Step();
}

void TBridgeLink::Step() {
    if (!FLine->IsOpen() || FRequest || Relaying())
        return;
    FRequest = FScheduler.Next();
    if (!FRequest) {
        FRetry.start(kTimeout); // nothing to read: no point is scanned
        return;
    }
    FReply.Reset();
    FReceived = 0;
    FWakes = 0;
    if (!FLine->Write(FRequest->Frame)) {
        Lost();
        return;
    }
    FSent = steady_clock::now();
    if (TZuIO* point = FRequest->Writing(); point && OnWriteSent)
        OnWriteSent(point);
    FTimeout.start(Timeout(*FRequest));
    const auto end = FReplyEnds.constFind(Kind(FRequest->Frame));
    WaitFor(end != FReplyEnds.constEnd()
                ? *end
                : FBook.Pace.RestAfterSending(FRequest->Frame, FLine->CharTime()));
}

void TBridgeLink::WaitFor(microseconds rest) {
    if (rest > microseconds(0)) {
        FLine->Watch(false);
        FRest->Start(rest);
    } else {
        FLine->Watch(true);
    }
}

void TBridgeLink::Take() {
    if (!FRequest)
        return;
    QByteArray got;
    if (!FLine->ReadWaiting(got)) {
        Lost();
        return;
    }
    ++FWakes;
    for (const char c : got) {
        ++FReceived;
        if (!FReply.Add(c))
            continue;
        if (FBook.Answers(FReply.Text(), *FRequest->Point)) {
            Finish(); // what follows a reply's end belongs to no request
            return;
        }
        TakeLate(FReply.Text());
        FReply.Reset();
        FReceived = 0;
    }
    WaitFor(FBook.Pace.Rest(FRequest->Frame, FReceived, FLine->CharTime()));
}

void TBridgeLink::TakeLate(const QByteArray& text) {
    const auto late = std::find_if(FLate.begin(), FLate.end(), [&text](const TPollRequest& r) {
        return ReplyFits(text, *r.Point);
    });
    if (late == FLate.end()) {
        ++FBadReplies;
        return;
    }
    FLate.erase(late);
    // The reply to an earlier request that came after its time-out: it is
    // that point's value, but no answer to this request.
    DecodeReply(*FImage.IOList(), {}, text, nullptr);
}

void TBridgeLink::Finish() {
    FTimeout.stop();
    FRest->Stop();
    FLine->Watch(false);
    const TPollRequest request = *FRequest;
    FRequest.reset();
    // Counted, timed, its pace learnt, decoded and counted for the figures.
    const microseconds took =
        FBook.Book(request.Frame, FReply.Text(), FReceived, FSent, request.Writing());
    // The next request of the kind sleeps until its whole reply is due. The
    // line's own wake for the last character tells when that was; a reply
    // already whole at the alarm may have been due a little earlier, and the
    // next alarm tries that.
    // A moment the program was held up (a disk, the broker) must not make
    // every later request of the kind sleep long: the time is bounded.
    microseconds& end = FReplyEnds[Kind(request.Frame)];
    if (!FWokeByAlarm)
        end = std::min(took, kLongestReplyEnd);
    else if (FWakes == 1)
        end = std::max(microseconds(0), end - kEarlier);
    FSilence.Heard(FBook.LastReply);
    FLongestReply = std::max(FLongestReply, took);
    FScheduler.Done(request, true);
    if (FState == TState::Silent)
        ReadAll(); // it may have restarted meanwhile
    if (FState != TState::Answering)
        SetState(TState::Answering);
    emit Answered();
    if (Relaying() && !FRelayStarted)
        StartRelay();
    else
        Step();
}

milliseconds TBridgeLink::Timeout(const TPollRequest& request) const {
    if (request.Writing() || FLongestReply == microseconds(0))
        return kTimeout;
    const auto twice = duration_cast<milliseconds>(2 * FLongestReply) + milliseconds(1);
    return std::clamp(twice, kQuickTimeout, kTimeout);
}

void TBridgeLink::TimedOut() {
    if (!FRequest)
        return;
    FRest->Stop();
    FLine->Watch(false);
    // What came of the reply so far is dropped with the request, and the
    // kind's reply time is learnt afresh.
    FLine->Flush();
    ++FTimeOuts;
    FReplyEnds.remove(Kind(FRequest->Frame));
    FScheduler.Done(*FRequest, false);
    const TPollRequest request = *FRequest;
    FRequest.reset();
    FLate.append(request);
    if (FLate.size() > kLateKept)
        FLate.removeFirst();
    // One frame of a write at most: whether it was taken is not known.
    if (TZuIO* point = request.Writing(); point && point->WriteMsg == request.Frame) {
        point->WriteRequest = false;
        if (OnWriteUnanswered)
            OnWriteUnanswered(point);
    }
    if (FState != TState::Silent && FSilence.Silent(steady_clock::now()))
        SetState(TState::Silent);
    if (Relaying() && !FRelayStarted)
        StartRelay();
    else if (FState == TState::Silent)
        FRetry.start(kRetry - Timeout(request)); // one request every kRetry
    else
        Step();
}

void TBridgeLink::Lost() {
    FStepWhenDrained = false;
    const QString reason = FLine->Error();
    FTimeout.stop();
    FRest->Stop();
    FParameters.stop();
    FRequest.reset();
    FLine->Close();
    emit LineLost(reason);
    SetState(TState::Closed, reason);
    FRetry.start(kRetry);
}

void TBridgeLink::SetState(TState state, const QString& why) {
    if (state == FState)
        return;
    FState = state;
    switch (state) {
    case TState::Closed:
        if (FRunning)
            Log(QStringLiteral("line %1 lost: %2; trying again every %3 s")
                    .arg(FDevice, why)
                    .arg(kRetry.count() / 1000));
        else
            Log(QStringLiteral("line %1 closed").arg(FDevice));
        break;
    case TState::Waiting:
        Log(QStringLiteral("line %1 open, waiting for the controller").arg(why));
        break;
    case TState::Answering:
        Log(QStringLiteral("the controller answers"));
        break;
    case TState::Silent:
        Log(QStringLiteral("the controller is silent (no reply for %1 s); asking every %2 s")
                .arg(kSilence.count() / 1000)
                .arg(kRetry.count() / 1000));
        break;
    }
    emit StateChanged(state);
}

void TBridgeLink::BeginRelay(std::function<void(const QByteArray& bytes)> toClient) {
    FStepWhenDrained = false;
    FToClient = std::move(toClient);
    FRelayFrame.clear();
    FRelayed.clear();
    FRelayQueue.clear();
    FRelayReply.Reset();
    FRelayReceived = 0;
    FRetry.stop();
    // A transaction under way ends first (its reply, or its time-out):
    // the technician's first reply must not be the end of the bridge's.
    FRelayStarted = false;
    if (!FRequest)
        StartRelay();
}

void TBridgeLink::StartRelay() {
    FRelayStarted = true;
    FTimeout.stop();
    FRest->Stop();
    const QByteArray queued = std::exchange(FRelayQueue, QByteArray());
    FLine->Watch(true);
    if (!queued.isEmpty())
        RelayToLine(queued);
}

bool TBridgeLink::RelayToLine(const QByteArray& bytes) {
    if (!Relaying() || !FLine->IsOpen())
        return true;
    const qsizetype waiting = FRelayStarted ? FLine->Pending() : FRelayQueue.size();
    if (waiting + bytes.size() > kMostRelayWaiting) {
        // Nothing of the flood goes on: the session ends. Before the relay
        // began, what the line holds is the bridge's own request.
        FRelayQueue.clear();
        if (FRelayStarted)
            FLine->Flush();
        return false;
    }
    if (!FRelayStarted) {
        FRelayQueue += bytes;
        return true;
    }
    if (!FLine->Write(bytes)) {
        Lost();
        return true;
    }
    FUpdate.Sent(bytes, steady_clock::now());
    // The frames, to know what each reply answers.
    for (const char c : bytes) {
        if (c == ' ')
            FRelayFrame = " ";
        else if (!FRelayFrame.isEmpty() && FRelayFrame.size() < 16)
            FRelayFrame += c;
        if (c == '\r' && FRelayFrame.size() > 2) {
            FRelayed = FRelayFrame;
            FRelayedSent = steady_clock::now();
            FRelayFrame.clear();
            FRelayReply.Reset();
            FRelayReceived = 0;
        }
    }
    return true;
}

void TBridgeLink::RelayTake() {
    QByteArray got;
    if (!FLine->ReadWaiting(got)) {
        Lost();
        return;
    }
    FLine->Watch(true); // raised once: watched again for what comes next
    if (got.isEmpty())
        return;
    FToClient(got);
    FUpdate.Received(got, steady_clock::now());
    for (const char c : got) {
        ++FRelayReceived;
        if (!FRelayReply.Add(c))
            continue;
        const QByteArray text = FRelayReply.Text();
        FRelayReply.Reset();
        if (FRelayed.isEmpty() || !FBook.Answers(text, FRelayed))
            continue;
        TZuIO* point = FImage.PointOfCode(FRelayed.at(2));
        const bool write = FRelayed.at(1) == 'W' && point;
        if (write && BeforeRelayedWrite)
            BeforeRelayedWrite(*point);
        FBook.Book(FRelayed, text, FRelayReceived, FRelayedSent, nullptr);
        FSilence.Heard(FBook.LastReply);
        if (write && OnRelayedWrite)
            OnRelayedWrite(*point);
        FRelayed.clear();
        FRelayReceived = 0;
        if (FState != TState::Answering)
            SetState(TState::Answering);
        emit Answered();
    }
}

void TBridgeLink::EndRelay() {
    if (!Relaying())
        return;
    FUpdate.Abandon(QStringLiteral("the session ended during it"));
    FToClient = nullptr;
    FRelayQueue.clear();
    if (!FRelayStarted)
        return; // the transaction under way goes on, and polling after it
    FRelayStarted = false;
    FLine->Watch(false);
    // What the technician sent last still goes out; what came back for it
    // is nobody's now.
    FLine->FlushInput();
    ReadAll();
    if (!FLine->IsOpen()) {
        FRetry.start(kRetry);
        return;
    }
    // The bridge's own request goes once the technician's bytes are out:
    // its time-out counts from its own sending.
    if (FLine->Pending() > 0)
        FStepWhenDrained = true;
    else
        Step();
}

void TBridgeLink::Log(const QString& line) {
    if (OnLog)
        OnLog(line);
}
