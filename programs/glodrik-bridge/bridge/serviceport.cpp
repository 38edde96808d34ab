#include "serviceport.h"

#include "pemkey.h"

#include <QFile>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

using T = TTelnetComPort;

// What one connection may send before it is heard: a command is short.
constexpr qint64 kReadBuffer = 64 * 1024;

} // namespace

TServicePort::TServicePort(const TBridgeConfig::TService& config, TAdmit admit, TAudit audit,
                           QObject* parent)
    : QObject(parent), FConfig(config), FAdmit(std::move(admit)), FAudit(std::move(audit)) {}

TServicePort::~TServicePort() {
    if (FClient)
        FClient->abort();
}

bool TServicePort::Listen() {
    if (FConfig.Tls()) {
        auto* server = new QSslServer(this);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        const QList<QSslCertificate> own = QSslCertificate::fromPath(FConfig.TlsCert);
        const QSslKey key = ReadPemKey(FConfig.TlsKey);
        const QList<QSslCertificate> authorities = QSslCertificate::fromPath(FConfig.ClientCa);
        if (own.isEmpty() || key.isNull() || authorities.isEmpty()) {
            FError = QStringLiteral("the service port's certificate, key or client CA cannot be "
                                    "used");
            return false;
        }
        tls.setLocalCertificateChain(own);
        tls.setPrivateKey(key);
        tls.setCaCertificates(authorities);
        // Only a technician whose certificate the authority signed.
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        server->setSslConfiguration(tls);
        connect(server, &QSslServer::errorOccurred, this,
                [this](QSslSocket* socket, QAbstractSocket::SocketError) {
                    FAudit(QStringLiteral("service refused %1: TLS failed: %2")
                               .arg(socket->peerAddress().toString(), socket->errorString()));
                });
        connect(server, &QSslServer::peerVerifyError, this,
                [this](QSslSocket* socket, const QSslError& error) {
                    FAudit(QStringLiteral("service refused %1: certificate: %2")
                               .arg(socket->peerAddress().toString(), error.errorString()));
                });
        FServer = server;
    } else {
        FServer = new QTcpServer(this);
    }
    // A TLS server's connection is pending once its handshake is over.
    connect(FServer, &QTcpServer::pendingConnectionAvailable, this, &TServicePort::Accept);
    if (!FServer->listen(QHostAddress(FConfig.Address), quint16(FConfig.Port))) {
        FError = FServer->errorString();
        return false;
    }
    return true;
}

quint16 TServicePort::Port() const {
    return FServer ? FServer->serverPort() : 0;
}

QString TServicePort::Who(QTcpSocket* socket) const {
    if (auto* tls = qobject_cast<QSslSocket*>(socket)) {
        const QSslCertificate peer = tls->peerCertificate();
        if (!peer.isNull())
            return peer.subjectDisplayName() + QStringLiteral(" (") +
                   socket->peerAddress().toString() + u')';
    }
    return socket->peerAddress().toString() + u':' + QString::number(socket->peerPort());
}

void TServicePort::Refuse(QTcpSocket* socket, const QString& who, const QString& reason) {
    FAudit(QStringLiteral("service refused %1: %2").arg(who, reason));
    // The com-port option refused, and why, in the line's data.
    socket->write(QByteArray("\xFF\xFE\x2C") + reason.toUtf8() + "\r\n");
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->disconnectFromHost();
}

void TServicePort::Accept() {
    while (QTcpSocket* socket = FServer->nextPendingConnection()) {
        socket->setReadBufferSize(kReadBuffer);
        const QString who = Who(socket);
        if (FClient) {
            Refuse(socket, who, QString::fromUtf8("en annan tekniker är redan ansluten"));
            continue;
        }
        const QString refusal = FAdmit();
        if (!refusal.isEmpty()) {
            Refuse(socket, who, refusal);
            continue;
        }
        FClient = socket;
        FWho = who;
        FTelnet = std::make_unique<T>(T::TRole::Server);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(socket, &QTcpSocket::readyRead, this, &TServicePort::Read);
        connect(socket, &QTcpSocket::disconnected, this,
                [this] { End(QStringLiteral("the technician left")); });
        socket->write(FTelnet->Greeting());
        FAudit(QStringLiteral("service session began: %1").arg(who));
        if (OnBegin)
            OnBegin();
        Read(); // what came with the handshake
    }
}

void TServicePort::Read() {
    if (!FClient)
        return;
    QByteArray data;
    FTelnet->Receive(FClient->readAll(), data);
    for (const T::TReceivedCommand& command : FTelnet->TakeCommands())
        Answer(command);
    const QByteArray replies = FTelnet->TakeReplies();
    if (!replies.isEmpty())
        FClient->write(replies);
    if (!data.isEmpty() && OnData)
        OnData(data);
}

void TServicePort::Answer(const T::TReceivedCommand& command) {
    // Each setting answered with the line's own; the rest as asked.
    QByteArray value = command.Value;
    switch (command.Code) {
    case T::SetBaudRate:
        value = QByteArray::fromHex("00004B00"); // 19200
        break;
    case T::SetDataSize:
        value = QByteArray(1, char(8));
        break;
    case T::SetParity:
    case T::SetStopSize:
        value = QByteArray(1, char(1)); // none; one stop bit
        break;
    case T::SetControl:
        break;
    case T::PurgeData:
        break;
    default:
        return; // notifications and masks: nothing to answer
    }
    FClient->write(T::Command(quint8(command.Code + T::kServerReply), value));
}

void TServicePort::ToClient(const QByteArray& bytes) {
    if (FClient && FTelnet)
        FClient->write(FTelnet->Encode(bytes));
}

void TServicePort::End(const QString& reason) {
    if (!FClient)
        return;
    QTcpSocket* socket = FClient;
    FClient = nullptr;
    FTelnet.reset();
    FAudit(QStringLiteral("service session ended: %1: %2").arg(FWho, reason));
    FWho.clear();
    socket->disconnect(this);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    if (socket->state() == QAbstractSocket::UnconnectedState)
        socket->deleteLater();
    else
        socket->disconnectFromHost();
    if (OnEnd)
        OnEnd();
}
