#pragma once

#include "networkports.h"
#include "telnetcomport.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QSslSocket>
#include <QString>
#include <QTimer>

#include <chrono>

// The line of a network port: a TCP connection (inside TLS when the port
// says so) that speaks telnet with the com-port option, for TApdComPort.
// Data arrives while the event loop runs (the socket's notifier wakes it,
// as a serial port's does) or when Pull looks; it waits, decoded, until
// taken. A lost connection is kept as its reason, in Swedish, and the line
// stays open until closed, as a serial line whose device went away.
class TNetworkLine : public QObject {
    Q_OBJECT

public:
    struct TSettings {
        quint32 Baud = 19200;
        int DataBits = 8;
        char Parity = 'N';
        int StopBits = 1;
        bool Dtr = true;
        bool Rts = true;
    };

    explicit TNetworkLine(TNetworkPort port, QObject* parent = nullptr);
    ~TNetworkLine() override;

    // Connects within `timeout`: TCP, TLS when the port asks for it, the
    // com-port option agreed; then sets the far end's line. Made while the
    // event loop runs (the host's name looked up on a thread of Qt's own):
    // OpenEnded follows, at the latest when `timeout` is over.
    void BeginOpen(const TSettings& settings, std::chrono::milliseconds timeout);
    // Ends an open begun, waiting on the socket without the event loop;
    // OpenEnded comes before it returns, or throws EAPDException with the
    // cause in Swedish.
    void FinishOpen();
    bool IsOpening() const { return FStage != TStage::Idle && FStage != TStage::Open; }
    // Why the last open failed, as the message FinishOpen throws.
    QString OpenError() const { return FOpenError; }
    void Close();
    bool IsOpen() const { return FOpen; }
    void SetBaud(quint32 baud);

    // Sends at once what the socket takes without waiting.
    void Write(QByteArrayView data);
    // What the socket holds yet to send, handed on without waiting.
    void Flush();
    // One look at the connection without waiting.
    void Pull();
    qsizetype Available() const { return FData.size() - FRead; }
    // The oldest character received; Available() must be above 0.
    char Take();
    void ClearInput();
    void ClearOutput();
    // Why the connection was lost, in Swedish; empty while it holds.
    QString LostReason() const { return FLost; }

    const TNetworkPort& Port() const { return FPort; }

signals:
    // An open begun has ended: empty when the line is open, else the
    // message of the failure (as FinishOpen throws it).
    void OpenEnded(const QString& error);

private:
    // The steps of an open: TCP (and TLS), then the com-port option.
    enum class TStage { Idle, Connecting, Agreeing, Refusing, Open };

    // Takes the open as far as what has come allows, on every signal of
    // the socket and at the deadline.
    void Advance();
    void AdvanceOnce();
    // Advance runs again at `deadline`, if nothing comes before.
    void WakeAt(const QDeadlineTimer& deadline);
    void Opened();
    // The open failed for `cause`: the connection goes, OpenEnded tells.
    void Fail(const QString& cause);
    void ReadSocket();
    void SocketFailed();
    QString Cause() const;
    // Why the connection ended while the com-port option was awaited.
    QString ClosedWhileAgreeing() const;
    // Why the far end refused the com-port option, from what it sent.
    QString Refusal() const;

    TNetworkPort FPort;
    TSettings FSettings;
    TStage FStage = TStage::Idle;
    QDeadlineTimer FDeadline;
    QDeadlineTimer FRefusalMoment; // how long a refusal's reason is waited for
    QTimer FTimer;                 // wakes Advance at those times
    QString FOpenError;            // the last open's failure, for FinishOpen
    bool FAdvancing = false;
    bool FAdvanceAgain = false;
    QSslSocket FSocket;
    TTelnetComPort FTelnet{TTelnetComPort::TRole::Client};
    QByteArray FData;
    qsizetype FRead = 0;
    QString FLost;
    bool FOpen = false;
    bool FClosing = false;
};
