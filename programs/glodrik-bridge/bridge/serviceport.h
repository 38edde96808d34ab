#pragma once

#include "bridgeconfig.h"
#include "telnetcomport.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QString>
#include <QTcpSocket>

#include <functional>
#include <memory>

class QTcpServer;

// The service port: a technician's Glodrik reaches the controller through
// the bridge, over telnet with the com-port option (RFC 2217) and, when the
// configuration gives certificates, inside TLS with a client certificate
// the configured authority signed.
//
// A connection is a session only while Admit says yes (the owner's grant),
// and only one at a time. At most a few connections wait for their TLS
// handshake: a new one pushes the oldest out. Any other is refused: the
// com-port option refused, the reason as text the technician's Glodrik shows, the connection
// closed, and the refusal audited. The line's settings asked for are answered with the line's own
// (19200 8N1, no flow control): the bridge's line is fixed.
class TServicePort : public QObject {
    Q_OBJECT

public:
    using TAudit = std::function<void(const QString& line)>;
    // Empty: a session may begin; else why not, for the technician.
    using TAdmit = std::function<QString()>;

    TServicePort(const TBridgeConfig::TService& config, TAdmit admit, TAudit audit,
                 QObject* parent = nullptr);
    ~TServicePort() override;

    // Listens; false with Error() when it cannot (the address is taken,
    // the certificate or key cannot be used).
    bool Listen();
    QString Error() const { return FError; }
    quint16 Port() const;

    bool InSession() const { return bool(FClient); }
    // Connections to the TLS port not yet through the handshake.
    qsizetype Handshakes() const { return FHandshakes.size(); }
    // Who is connected: the client certificate's subject, or the address.
    QString Client() const { return FWho; }
    // Ends the session, for `reason` (audited).
    void End(const QString& reason);
    // The line's bytes, for the technician.
    void ToClient(const QByteArray& bytes);

    // A session began, and the technician's bytes for the line.
    std::function<void()> OnBegin;
    std::function<void(const QByteArray& bytes)> OnData;
    // The session ended, whatever ended it.
    std::function<void()> OnEnd;

private:
    class TServer;
    void Accept();
    void StartTls(QSslSocket* socket);
    void ForgetHandshake(QSslSocket* socket);
    // A connection, TLS done where asked: a session, or refused.
    void Admit(QTcpSocket* socket);
    void Refuse(QTcpSocket* socket, const QString& who, const QString& reason);
    void Read();
    void Answer(const TTelnetComPort::TReceivedCommand& command);
    QString Who(QTcpSocket* socket) const;

    TBridgeConfig::TService FConfig;
    TAdmit FAdmit;
    TAudit FAudit;
    QSslConfiguration FTls; // null without TLS
    QTcpServer* FServer = nullptr;
    QPointer<QTcpSocket> FClient;
    std::unique_ptr<TTelnetComPort> FTelnet;
    QString FWho;
    QString FError;
    // Connections to the TLS port not yet through the handshake, oldest first.
    struct THandshake {
        QPointer<QSslSocket> Socket;
        std::function<void(const QString& why)> Refuse;
    };
    QList<THandshake> FHandshakes;
};
