/*
 * Plays the device end of a program download on the master side of a pseudo-terminal, while the
 * code under test uses the slave path. Run loops: it sends the replies that are due, then polls
 * the master for up to one millisecond. Take echoes each byte through Echo and gathers bytes until
 * their count matches the record's byte count. The whole record is then stored, and Status and
 * StatusDelay decide the reply and when it is sent. The test thread shares only the record list,
 * under the mutex. The scripts are read by the peer thread, so they are set before Start.
 */
#pragma once

#include "testpty.h"

#include <QElapsedTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A scripted boot loader on a pseudo-terminal, in a thread of its own (the
// download waits for replies without dispatching events): echoes what it
// receives (through Echo) and, when a whole Intel HEX record has come,
// answers with Status after StatusDelay milliseconds. The scripts run on the
// peer's thread.
class BootPeer {
public:
    BootPeer() : FPty(std::make_unique<TestPty>()) {}
    ~BootPeer() { Stop(); }

    const QString& SlavePath() const { return FPty->SlavePath(); }

    std::function<QByteArray(int record, int position, char c)> Echo = [](int, int, char c) {
        return QByteArray(1, c);
    };
    // By default the reply is "S" when characters 7 and 8 give record type 01, the Intel HEX end
    // record, and "." otherwise.
    std::function<QByteArray(int record, const QByteArray& text)> Status =
        [](int, const QByteArray& text) { return QByteArray(text.mid(7, 2) == "01" ? "S" : "."); };
    std::function<int(int record)> StatusDelay = [](int) { return 0; };

    // Starts answering; set the scripts first.
    void Start() {
        FClock.start();
        FThread = std::thread([this] { Run(); });
    }

    void Stop() {
        FStop = true;
        if (FThread.joinable())
            FThread.join();
    }

    QList<QByteArray> Records() {
        std::lock_guard<std::mutex> lock(FLock);
        return FRecords;
    }

private:
    // A status reply held until the clock reaches due milliseconds.
    struct Pending {
        qint64 due;
        QByteArray bytes;
    };

    void Run() {
        while (!FStop) {
            SendDue();
            pollfd fd{FPty->MasterFd(), POLLIN, 0};
            // The one-millisecond poll keeps delayed replies within about a millisecond of their
            // due time and lets Stop be noticed quickly.
            if (::poll(&fd, 1, 1) > 0)
                Take(FPty->ReadAvailable());
        }
    }

    void SendDue() {
        const qint64 now = FClock.elapsed();
        for (auto it = FPending.begin(); it != FPending.end();) {
            if (it->due <= now) {
                FPty->Write(it->bytes);
                it = FPending.erase(it);
            } else {
                ++it;
            }
        }
    }

    void Take(const QByteArray& bytes) {
        for (char c : bytes) {
            // Counts characters within the current record, from 0 at its colon.
            const int position = int(FCurrent.size());
            FCurrent += c;
            int record;
            {
                std::lock_guard<std::mutex> lock(FLock);
                record = int(FRecords.size());
            }
            FPty->Write(Echo(record, position, c));
            // At least three characters are needed before the byte count can be read. For example,
            // ":04…" needs 11 + 2·4 = 19 characters, which is the length of kData.
            if (FCurrent.size() >= 3 && FCurrent.size() == Length()) {
                {
                    std::lock_guard<std::mutex> lock(FLock);
                    FRecords << FCurrent;
                }
                const QByteArray status = Status(record, FCurrent);
                FCurrent.clear();
                const int delay = StatusDelay(record);
                // A delay of zero or less writes at once on this thread. Otherwise the reply waits
                // in FPending until SendDue finds it due.
                if (delay <= 0)
                    FPty->Write(status);
                else
                    FPending.push_back({FClock.elapsed() + delay, status});
            }
        }
    }

    // Colon, count, address, type and checksum make 11 characters, plus two hex digits for each
    // data byte. An unreadable count reads as 0, which gives 11.
    qsizetype Length() const { return 11 + 2 * FCurrent.mid(1, 2).toInt(nullptr, 16); }

    std::unique_ptr<TestPty> FPty;
    std::thread FThread;
    // Atomic because Stop sets it on the test thread while Run reads it on the peer's thread.
    std::atomic<bool> FStop{false};
    std::mutex FLock;
    QList<QByteArray> FRecords;
    // Only the peer's thread touches FCurrent and FPending, so they need no lock.
    QByteArray FCurrent;
    std::vector<Pending> FPending;
    QElapsedTimer FClock;
};
