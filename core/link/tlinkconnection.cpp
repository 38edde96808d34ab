#include "tlinkconnection.h"

#include "eapdexception.h"
#include "linkview.h"
#include "tapdcomport.h"
#include "truncomthread.h"
#include "tzuiolist.h"

#include <QCoreApplication>
#include <QTimer>

#include <exception>

TLinkConnection::TLinkConnection(const TLinkParts& parts, QObject* parent)
    : QObject(parent), FParts(parts), FTransaction(parts), FScheduler(*parts.IOList),
      FStep(parts, FTransaction, FScheduler) {
    connect(FParts.ComPort1, &TApdComPort::OpenEnded, this, &TLinkConnection::PortOpenEnded);
}

TLinkConnection::~TLinkConnection() {
    // Workers still winding down end before this object goes: they may be
    // waiting for a step, which is let through (and does nothing) here.
    ScanEnabled = false;
    FComThread = nullptr;
    for (TRunComThread* worker : findChildren<TRunComThread*>()) {
        worker->requestInterruption();
        while (!worker->wait(5))
            QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
}

void TLinkConnection::Toggle() {
    if (FParts.View->Connected()) {
        Disconnect();
        return;
    }
    if (FConnecting) {
        CancelConnecting();
        return;
    }
    if (FParts.Inputs)
        FParts.Inputs->UpdateWithNoEvent(255);
    Connect();
}

void TLinkConnection::Connect() {
    if (FConnecting)
        return;
    if (!FParts.ComPort1->Open()) {
        try {
            if (!FParts.ComPort1->BeginOpen()) {
                FConnecting = true;
                emit Opening(true);
                return;
            }
        } catch (const EAPDException& error) {
            if (error.ErrorCode() == ecBadId)
                ForgetPort();
            throw;
        }
    }
    SwitchOn();
}

void TLinkConnection::PortOpenEnded(const QString& error) {
    if (!FConnecting)
        return; // stopped meanwhile
    FConnecting = false;
    emit Opening(false);
    if (!error.isEmpty()) {
        if (OnConnectFailed)
            OnConnectFailed(error);
        return;
    }
    if (FParts.ComPort1->Open())
        SwitchOn();
}

void TLinkConnection::CancelConnecting() {
    FConnecting = false;
    FParts.ComPort1->SetOpen(false);
    emit Opening(false);
}

void TLinkConnection::SwitchOn() {
    if (FReadAllAtConnect) {
        FReadAllAtConnect = false;
        ReadAllAgain();
    }
    auto* worker = new TRunComThread(
        this, [this](TRunComThread* sender) { RunStep(sender); }, ScanEnabled);
    connect(worker, &QThread::finished, this, [this, worker] {
        WorkerEnded(worker);
        worker->deleteLater(); // frees itself once ended
    });
    FComThread = worker;
    FRepliesAtConnect = FTransaction.Replies;
    FParts.View->SetConnected(true);
    worker->start();
    ScanEnabled = true;
    FParts.Timer1->start();
    emit Switched(true);
}

void TLinkConnection::Disconnect() {
    if (FConnecting)
        CancelConnecting();
    if (FComThread)
        FComThread->requestInterruption();
    SwitchOff();
}

void TLinkConnection::SwitchOff() {
    ScanEnabled = false;
    FParts.Timer1->stop();
    FParts.View->SetConnected(false);
    FTransaction.FreqCount = 0;
    FParts.View->ShowRate(QStringLiteral("0 Hz"));
    emit Switched(false);
}

void TLinkConnection::ForgetPort() {
    // Only a closed port: a new number on an open one would reopen it.
    if (!FParts.ComPort1->Open())
        FParts.ComPort1->SetComNumber(0);
}

void TLinkConnection::RunStep(TRunComThread* sender) {
    // Only the current worker's steps run, and never one inside another
    // (a step handed over while an earlier one waits for its reply).
    if (sender != FComThread || FStepRunning)
        return;
    ScanEnabled = false;
    FStepRunning = true;
    try {
        FStep.ScanNext();
    } catch (const std::exception& error) {
        EndWorker(sender, QString::fromUtf8(error.what()));
        return;
    } catch (...) {
        EndWorker(sender, QString());
        return;
    }
    FStepRunning = false;
    ScanEnabled = true;
}

void TLinkConnection::EndWorker(TRunComThread* sender, const QString& error) {
    FStepRunning = false;
    sender->Failed = true;
    sender->Error = error;
    sender->requestInterruption();
}

void TLinkConnection::WorkerEnded(TRunComThread* sender) {
    if (sender != FComThread)
        return; // an earlier connection's worker: the current link is none of its business
    TApdComPort& port = *FParts.ComPort1;
    const bool failed = sender->Failed;
    if (failed) {
        SwitchOff();
        FReadAllAtConnect = true;
    }
    // No step follows any more: close the port unless the link is still on.
    if (port.Open() && (!FParts.View->Connected() || failed)) {
        try {
            port.FlushInBuffer();
            port.FlushOutBuffer();
        } catch (const std::exception&) {
            // A line that is gone cannot be flushed; it is closed all the same.
        }
        port.SetOpen(false);
    }
    // A port that gave not one reply in a whole connection is most likely
    // the wrong one: forgotten as a failed one is, so that the next "Anslut"
    // asks again.
    const bool silent = FTransaction.Replies == FRepliesAtConnect;
    if (failed || (silent && !FParts.View->Connected()))
        ForgetPort();
    FComThread = nullptr;
    if (failed && OnLinkError)
        OnLinkError(sender->Error);
}

void TLinkConnection::ReadAllAgain() {
    FParts.IOList->ReadAllAgain();
}

void TLinkConnection::Shutdown() {
    if (FConnecting)
        CancelConnecting();
    if (FParts.View->Connected())
        Disconnect();
    if (FParts.Timer1->isActive())
        FParts.Timer1->stop();
    if (FParts.ComPort1->Open())
        FParts.ComPort1->SetOpen(false);
}
