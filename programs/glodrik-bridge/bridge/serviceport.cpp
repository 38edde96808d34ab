#include "serviceport.h"

#include "pemkey.h"

#include <QFile>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

using T = TTelnetComPort;

// What one connection may send before it is heard: a command is short.
constexpr qint64 kReadBuffer = 64 * 1024;
// Connections to the TLS port not yet through the handshake: each holds
// memory and costs the processor, and a technician needs one.
constexpr int kMostHandshakes = 8;

} // namespace

TServicePort::TServicePort(const TBridgeConfig::TService& config, TAdmit admit, TAudit audit,
                           QObject* parent)
    : QObject(parent), FConfig(config), FAdmit(std::move(admit)), FAudit(std::move(audit)) {}

TServicePort::~TServicePort() {
    if (FClient)
        FClient->abort();
}

// Every connection as a QSslSocket, encrypted or not as the port says: the
// port looks at its first bytes before any handshake (QSslServer drops what
// is no TLS without a word, and the audit must tell it).
class TServicePort::TServer : public QTcpServer {
public:
    using QTcpServer::QTcpServer;

protected:
    void incomingConnection(qintptr descriptor) override {
        auto* socket = new QSslSocket(this);
        if (socket->setSocketDescriptor(descriptor))
            addPendingConnection(socket);
        else
            delete socket;
    }
};

bool TServicePort::Listen() {
    if (FConfig.Tls()) {
        const QList<QSslCertificate> own = QSslCertificate::fromPath(FConfig.TlsCert);
        const QSslKey key = ReadPemKey(FConfig.TlsKey);
        const QList<QSslCertificate> authorities = QSslCertificate::fromPath(FConfig.ClientCa);
        if (own.isEmpty() || key.isNull() || authorities.isEmpty()) {
            FError = QStringLiteral("the service port's certificate, key or client CA cannot be "
                                    "used");
            return false;
        }
        FTls = QSslConfiguration::defaultConfiguration();
        FTls.setLocalCertificateChain(own);
        FTls.setPrivateKey(key);
        FTls.setCaCertificates(authorities);
        // Only a technician whose certificate the authority signed.
        FTls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    }
    FServer = new TServer(this);
    connect(FServer, &QTcpServer::pendingConnectionAvailable, this, &TServicePort::Accept);
    if (!FServer->listen(QHostAddress(FConfig.Address), quint16(FConfig.Port))) {
        FError = FServer->errorString();
        return false;
    }
    return true;
}

void TServicePort::StartTls(QSslSocket* socket) {
    const QString address = socket->peerAddress().toString();
    // Full: the oldest connection not yet through its handshake makes room.
    // A technician's handshake takes milliseconds, so connections left
    // hanging cannot keep one out; refusing the newest would let them.
    if (FHandshakes.size() >= kMostHandshakes) {
        const THandshake oldest = FHandshakes.takeFirst();
        if (oldest.Socket)
            oldest.Refuse(
                QStringLiteral("not through the TLS handshake before %1 newer connections")
                    .arg(kMostHandshakes));
    }
    // A refusal is audited once, and the connection goes.
    const auto refuse = [this, socket, address](const QString& why) {
        if (socket->property("refused").toBool())
            return;
        socket->setProperty("refused", true);
        ForgetHandshake(socket);
        FAudit(QStringLiteral("service refused %1: %2").arg(address, why));
        socket->abort();
        socket->deleteLater();
    };
    socket->setSslConfiguration(FTls);
    // A client that says nothing goes soon; a handshake gets longer.
    auto* timeout = new QTimer(socket);
    timeout->setSingleShot(true);
    connect(timeout, &QTimer::timeout, socket, [socket, refuse] {
        refuse(socket->property("handshake").toBool()
                   ? QStringLiteral("no TLS handshake within 10 s")
                   : QStringLiteral("nothing sent within 3 s"));
    });
    timeout->start(3000);
    FHandshakes.append({socket, refuse});
    // Before the handshake: a TLS client's first byte opens a handshake record.
    connect(socket, &QSslSocket::readyRead, socket, [socket, refuse, timeout] {
        if (socket->isEncrypted() || socket->property("handshake").toBool())
            return;
        const QByteArray first = socket->peek(1);
        if (first.isEmpty())
            return;
        if (first[0] != char(0x16)) {
            refuse(QStringLiteral("not TLS (plain TCP to the TLS port)"));
            return;
        }
        socket->setProperty("handshake", true);
        timeout->start(10000);
        socket->startServerEncryption();
    });
    connect(socket, &QSslSocket::peerVerifyError, socket, [refuse](const QSslError& error) {
        refuse(QStringLiteral("certificate: ") + error.errorString());
    });
    connect(socket, &QSslSocket::errorOccurred, socket, [socket, refuse] {
        if (!socket->isEncrypted())
            refuse(QStringLiteral("TLS failed: ") + socket->errorString());
    });
    connect(socket, &QSslSocket::encrypted, this, [this, socket, timeout] {
        ForgetHandshake(socket);
        timeout->stop();
        timeout->deleteLater();
        // The handshake's watchers go: the session's own take over.
        QObject::disconnect(socket, nullptr, socket, nullptr);
        socket->disconnect(this);
        Admit(socket);
    });
}

void TServicePort::ForgetHandshake(QSslSocket* socket) {
    FHandshakes.removeIf([socket](const THandshake& handshake) {
        return !handshake.Socket || handshake.Socket == socket;
    });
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
    if (socket->state() == QAbstractSocket::UnconnectedState)
        socket->deleteLater(); // gone already: no disconnected() comes
}

void TServicePort::Accept() {
    while (QTcpSocket* socket = FServer->nextPendingConnection()) {
        socket->setReadBufferSize(kReadBuffer);
        if (FConfig.Tls())
            StartTls(static_cast<QSslSocket*>(socket));
        else
            Admit(socket);
    }
}

void TServicePort::Admit(QTcpSocket* socket) {
    const QString who = Who(socket);
    if (FClient) {
        Refuse(socket, who, QString::fromUtf8("en annan tekniker är redan ansluten"));
        return;
    }
    const QString refusal = FAdmit();
    if (!refusal.isEmpty()) {
        Refuse(socket, who, refusal);
        return;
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
