#pragma once

#include "networkports.h"
#include "telnetcomport.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QSslSocket>
#include <QString>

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
    // com-port option agreed; then sets the far end's line. Throws
    // EAPDException with the cause in Swedish.
    void Open(const TSettings& settings, std::chrono::milliseconds timeout);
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

private:
    void ReadSocket();
    void SocketFailed();
    [[noreturn]] void Fail(const QString& cause);
    QString Cause() const;
    // Why the far end refused the com-port option, from what it sent.
    QString Refusal();

    TNetworkPort FPort;
    QSslSocket FSocket;
    TTelnetComPort FTelnet{TTelnetComPort::TRole::Client};
    QByteArray FData;
    qsizetype FRead = 0;
    QString FLost;
    bool FOpen = false;
    bool FClosing = false;
};
