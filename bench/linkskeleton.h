#pragma once

#include <QByteArray>
#include <QObject>
#include <QThread>

#include <array>
#include <chrono>
#include <functional>

class TApdComPort;

// The least the polling's structure costs, for the link benchmark to set
// Glodrik's figures against: the same port class and simulator, a worker
// thread that hands each transaction to the user-interface thread and waits
// for it, and a transaction that sends a read request, sleeps until a
// character before its reply is due (as long as the last one took),
// dispatches events once and then waits on the line for the rest. No
// window, no points, no decoding, no time-out handling beyond a second.
class TLinkSkeleton : public QObject {
public:
    // Polls the codes in turn, each with a read request.
    TLinkSkeleton(TApdComPort& port, QByteArray codes);
    ~TLinkSkeleton() override;

    void Start();
    void Stop();

    quint64 Replies = 0;
    quint64 Chars = 0; // request and reply characters

private:
    class TWorker : public QThread {
    public:
        explicit TWorker(std::function<void()> step) : FStep(std::move(step)) {}

    protected:
        void run() override;

    private:
        std::function<void()> FStep;
    };

    void Step();

    TApdComPort& FPort;
    QByteArray FCodes;
    int FNext = 0;
    // How long the last reply to each code took.
    std::array<std::chrono::microseconds, 256> FLastTook{};
    TWorker FWorker;
};
