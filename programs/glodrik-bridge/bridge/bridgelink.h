#pragma once

#include "frames.h"
#include "relayedupdate.h"
#include "replybook.h"
#include "silence.h"
#include "tpollscheduler.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

class TPreciseAlarm;
class TProcessImage;
class TSerialLine;

// The bridge's link to the controller: the same frames, decoding, points
// and round-robin choice of requests as the window's, but driven by the
// line's own events and timers in the one thread there is. A request times
// out after the window's one second until the controller's replies are
// known; a read then waits twice the longest reply since the line opened
// (kQuickTimeout at least), so that a few lost replies in a row do not add
// up to the silence of kSilence while the controller answers the requests
// around them. A write always waits the whole second. A reply is slept
// through until it is due whole, so a transaction costs a wake-up, now and
// then two.
//
// A reply counts only where it fits (the book's RequestsOwnCode, where the
// window takes any reply): its code that of the request (or of an earlier
// one that timed out, whose late reply is that point's value) and its
// digits as many as the point's type has, two for a byte and four for a
// word. Anything else answers nothing and is dropped. What follows a reply
// is the window's: TReplyBook.
//
// Every point is read once when the line opens (and when the controller
// answers again after a silence), then the scanned points; the parameters
// again every ParameterInterval. A line that cannot be opened or fails, and
// a controller silent for kSilence, are tried again every kRetry, forever.
class TZuIO;

class TBridgeLink : public QObject {
    Q_OBJECT

public:
    enum class TState {
        Closed,    // the port is not open (not there, or it failed)
        Waiting,   // open, no reply yet
        Answering, // the controller answers
        Silent,    // no reply for kSilence
    };

    static constexpr std::chrono::milliseconds kTimeout{1000};
    static constexpr std::chrono::milliseconds kQuickTimeout{250};
    static constexpr std::chrono::milliseconds kSilence = TSilence::kLimit;
    static constexpr std::chrono::milliseconds kRetry{5000};

    TBridgeLink(TProcessImage& image, QObject* parent = nullptr);
    ~TBridgeLink() override;

    // Opens `port` ("COMn" or a device path) and polls it from now on.
    void Start(const QString& port);
    void Stop();
    void SetParameterInterval(std::chrono::seconds interval);

    TState State() const { return FState; }
    TPollScheduler& Scheduler() { return FScheduler; }
    const TReplyFigures& Figures() const { return FBook; }
    TReplyFigures& Figures() { return FBook; }
    // Replies decoded since the start.
    quint64 Replies() const { return FBook.Replies; }
    // Requests that timed out, and replies that answered no request (nor
    // an earlier one that had timed out), since the start.
    quint64 TimeOuts() const { return FTimeOuts; }
    quint64 BadReplies() const { return FBadReplies; }
    // When the last reply came; none before the first.
    std::optional<std::chrono::steady_clock::time_point> LastReply() const {
        if (FBook.Replies == 0)
            return std::nullopt;
        return FBook.LastReply;
    }
    // The device of the port, as last resolved.
    QString Device() const { return FDevice; }

    // Every point read again at the next step.
    void ReadAll();

    // A service session: the link's own requests stop (one under way ends
    // first, the technician's bytes held until then) and the technician's
    // bytes go to the line unchanged, the line's to `toClient`. The requests
    // and replies that pass are decoded as the link's own would be: the
    // points, the figures and the count of replies go on from them. A write
    // that passes and is answered is told to BeforeRelayedWrite before its
    // reply goes into the point, and to OnRelayedWrite after.
    void BeginRelay(std::function<void(const QByteArray& bytes)> toClient);
    // The technician's bytes, for the line; false when more wait for the
    // line than kMostRelayWaiting (a flood no Glodrik sends: the bytes are
    // not taken, and the session should end).
    bool RelayToLine(const QByteArray& bytes);
    // 34 s of the line's time.
    static constexpr qsizetype kMostRelayWaiting = 64 * 1024;
    // The session's end: every point read again, polling as before.
    void EndRelay();
    bool Relaying() const { return bool(FToClient); }
    // A program update that passes through the session.
    TRelayedUpdate& Update() { return FUpdate; }
    std::function<void(const TZuIO& point)> BeforeRelayedWrite;
    std::function<void(const TZuIO& point)> OnRelayedWrite;
    // The point whose write is on the line now, if any.
    const TZuIO* Writing() const { return FRequest ? FRequest->Writing() : nullptr; }

    // Tells of each change of state once, for the log.
    std::function<void(const QString& line)> OnLog;
    // A point's write frame went out on the line.
    std::function<void(TZuIO* point)> OnWriteSent;
    // A point's write frame went out and no answer came in time. It is not
    // sent again: the controller may have taken it all the same, and each
    // frame sent again to a controller that is held up would be carried out
    // when it catches up.
    std::function<void(TZuIO* point)> OnWriteUnanswered;

signals:
    void StateChanged(TBridgeLink::TState state);
    // The line failed and was closed (before the state changes to Closed).
    void LineLost(const QString& reason);
    // A reply was decoded into the points.
    void Answered();

private:
    void TryOpen();
    void Step();
    void Take();
    // A reply that answers no request now: the point's value if it is the
    // late reply of a request that timed out, else nothing.
    void TakeLate(const QByteArray& text);
    void Finish();
    void TimedOut();
    // How long the request may wait for its reply.
    std::chrono::milliseconds Timeout(const TPollRequest& request) const;
    void Lost();
    void RelayTake();
    void StartRelay();
    // Sleeps through the reply while it is due at line pace, else watches the line.
    void WaitFor(std::chrono::microseconds rest);
    void SetState(TState state, const QString& why = {});
    void Log(const QString& line);

    TProcessImage& FImage;
    TPollScheduler FScheduler;
    TReplyBook FBook;
    TSerialLine* FLine;
    TPreciseAlarm* FRest;
    QTimer FTimeout;
    QTimer FRetry;
    QTimer FParameters;
    QString FPort;
    QString FDevice;
    QString FOpenError; // logged once until it changes
    TState FState = TState::Closed;
    bool FRunning = false;

    // A service session's line: the technician's frame being sent and the
    // last one whole, when it went, and the reply coming back.
    std::function<void(const QByteArray& bytes)> FToClient;
    bool FRelayStarted = false;    // else the bridge's own transaction ends first
    bool FStepWhenDrained = false; // a session's end waits for its bytes to leave
    QByteArray FRelayQueue;        // the technician's bytes meanwhile
    TRelayedUpdate FUpdate;
    QByteArray FRelayFrame;
    QByteArray FRelayed;
    std::chrono::steady_clock::time_point FRelayedSent;
    TReplyAssembler FRelayReply;
    int FRelayReceived = 0;

    // The transaction under way.
    std::optional<TPollRequest> FRequest;
    TReplyAssembler FReply;
    int FReceived = 0;
    std::chrono::steady_clock::time_point FSent;
    TSilence FSilence; // alive since the last reply, or the opening
    // The longest a reply took since the line opened; zero before the first.
    std::chrono::microseconds FLongestReply{0};
    // The latest requests that timed out, oldest first: their replies may still come.
    QList<TPollRequest> FLate;
    // When the whole reply to each kind of request is due after sending it.
    QHash<QByteArray, std::chrono::microseconds> FReplyEnds;
    bool FWokeByAlarm = false; // what woke the transaction last
    quint64 FTimeOuts = 0;
    quint64 FBadReplies = 0;
    int FWakes = 0; // and how many times it woke
};
