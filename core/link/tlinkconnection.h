#pragma once

#include "tlinkparts.h"
#include "tpollscheduler.h"
#include "tpollstep.h"
#include "truncomthread.h"
#include "ttransaction.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>

// Connecting and disconnecting: opens the port, starts the worker that keeps
// poll steps coming, and switches the link on and off through the
// connection lamp. Lives on the user-interface thread; the worker reaches it
// only through the steps it hands over, and never after it is destroyed.
class TLinkConnection : public QObject {
    Q_OBJECT

public:
    explicit TLinkConnection(const TLinkParts& parts, QObject* parent = nullptr);
    ~TLinkConnection() override;

    TTransaction& Transaction() { return FTransaction; }
    TPollScheduler& Scheduler() { return FScheduler; }
    TPollStep& Step() { return FStep; }

    // Disconnects when connected, else presets "Inputs" to 255 (without
    // event) and connects: the window's "Anslut" (ButtonStartClick).
    void Toggle();
    // Opens the port and switches the link on. A network port connects
    // while the event loop runs: Opening tells, and the link goes on when
    // the connection is made (OnConnectFailed when it is not).
    void Connect();
    // A network port's connection is under way.
    bool Connecting() const { return FConnecting; }
    void Disconnect();
    // The worker `sender` has ended (its terminate event).
    void WorkerEnded(TRunComThread* sender);
    // One poll step for the worker `sender`, on the user-interface thread
    // (the worker's SyncScan hands it over).
    void RunStep(TRunComThread* sender);
    // Every point is read once more: the window's "Uppdatera Skärm"
    // (ButtonUpdateAllClick).
    void ReadAllAgain();
    // Every point is read again at the next connect, not only the scan: the
    // controller may hold other values (another program, another controller).
    void ReadAllAtNextConnect() { FReadAllAtConnect = true; }
    // Switches the link off and closes the port: the window closes (FormClose).
    void Shutdown();

    // The running worker, or none.
    TRunComThread* ComThread() const { return FComThread; }
    std::atomic<bool> ScanEnabled{false};

    // Shows a failure of the line that ended the link (the serial layer's message).
    std::function<void(const QString& message)> OnLinkError;
    // Shows why a network port's connection, made in the background, failed.
    std::function<void(const QString& message)> OnConnectFailed;

signals:
    // A network port's connection began (true) or ended, made or not.
    void Opening(bool underWay);
    // The link was switched on (the port is open) or off.
    void Switched(bool connected);

private:
    // The port is open: the worker starts and the link goes on.
    void SwitchOn();
    void PortOpenEnded(const QString& error);
    // Stops a network port's connection under way.
    void CancelConnecting();
    void SwitchOff();
    // The chosen port is gone or failed: the next connect asks for a port again.
    void ForgetPort();
    // A step failed: the worker ends, and its end switches the link off.
    void EndWorker(TRunComThread* sender, const QString& error);

    TLinkParts FParts;
    TTransaction FTransaction;
    TPollScheduler FScheduler;
    TPollStep FStep;
    QPointer<TRunComThread> FComThread;
    bool FStepRunning = false;
    bool FConnecting = false;
    // The line failed: the controller found at the next connect may be
    // another one, so every point is read again then.
    bool FReadAllAtConnect = false;
    quint64 FRepliesAtConnect = 0; // the transaction's replies when the link went on
};
