#include "networkline.h"

#include "eapdexception.h"
#include "pemkey.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>

#include <poll.h>

namespace {

// How long a far end that refused the com-port option is given to say why,
// and how much of it is kept.
constexpr int kRefusalMoment = 500;
constexpr qsizetype kLongestReason = 200;

} // namespace

TNetworkLine::TNetworkLine(TNetworkPort port, QObject* parent)
    : QObject(parent), FPort(std::move(port)) {
    FTimer.setSingleShot(true);
    FTimer.setTimerType(Qt::PreciseTimer);
    connect(&FTimer, &QTimer::timeout, this, &TNetworkLine::Advance);
    connect(&FSocket, &QSslSocket::connected, this, &TNetworkLine::Advance);
    connect(&FSocket, &QSslSocket::encrypted, this, &TNetworkLine::Advance);
    connect(&FSocket, &QSslSocket::readyRead, this, &TNetworkLine::ReadSocket);
    connect(&FSocket, &QSslSocket::disconnected, this, &TNetworkLine::SocketFailed);
    connect(&FSocket, &QSslSocket::errorOccurred, this, &TNetworkLine::SocketFailed);
}

TNetworkLine::~TNetworkLine() {
    // The socket's last signals find no line half gone.
    FSocket.disconnect(this);
    Close();
}

QString TNetworkLine::Cause() const {
    const QString host = FPort.Host;
    switch (FSocket.error()) {
    case QAbstractSocket::ConnectionRefusedError:
        return QString::fromUtf8("värden %1 tog inte emot anslutningen på port %2")
            .arg(host)
            .arg(FPort.Port);
    case QAbstractSocket::HostNotFoundError:
        return QString::fromUtf8("värden %1 hittades inte").arg(host);
    case QAbstractSocket::SocketTimeoutError:
        return QString::fromUtf8("värden %1 svarade inte").arg(host);
    case QAbstractSocket::RemoteHostClosedError:
        return QString::fromUtf8("fjärränden stängde förbindelsen");
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInvalidUserDataError:
    case QAbstractSocket::SslInternalError: {
        QStringList reasons;
        for (const QSslError& error : FSocket.sslHandshakeErrors())
            reasons << error.errorString();
        return QString::fromUtf8("TLS vägrades: %1")
            .arg(reasons.isEmpty() ? FSocket.errorString() : reasons.join(QStringLiteral("; ")));
    }
    default:
        return FSocket.errorString();
    }
}

void TNetworkLine::BeginOpen(const TSettings& settings, std::chrono::milliseconds timeout) {
    Close();
    FLost.clear();
    FOpenError.clear();
    FData.clear();
    FRead = 0;
    FSettings = settings;
    FTelnet = TTelnetComPort(TTelnetComPort::TRole::Client);
    FDeadline = QDeadlineTimer(timeout);
    FStage = TStage::Connecting;
    WakeAt(FDeadline);
    if (!FPort.Tls) {
        FSocket.connectToHost(FPort.Host, FPort.Port);
        return;
    }
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    if (!FPort.CaFile.isEmpty()) {
        const QList<QSslCertificate> authorities = QSslCertificate::fromPath(FPort.CaFile);
        if (authorities.isEmpty())
            return Fail(QString::fromUtf8("CA-filen %1 går inte att läsa").arg(FPort.CaFile));
        tls.setCaCertificates(authorities);
    }
    if (!FPort.CertFile.isEmpty()) {
        const QList<QSslCertificate> own = QSslCertificate::fromPath(FPort.CertFile);
        const QSslKey key = ReadPemKey(FPort.KeyFile);
        if (own.isEmpty())
            return Fail(QString::fromUtf8("certifikatet %1 går inte att läsa").arg(FPort.CertFile));
        if (key.isNull())
            return Fail(QString::fromUtf8("nyckeln %1 går inte att läsa (eller kräver lösenord)")
                            .arg(FPort.KeyFile));
        tls.setLocalCertificateChain(own); // with any intermediate authorities
        tls.setPrivateKey(key);
    }
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    FSocket.setSslConfiguration(tls);
    FSocket.connectToHostEncrypted(FPort.Host, FPort.Port);
}

void TNetworkLine::FinishOpen() {
    // The socket's waits hand on its signals, which advance the open; the
    // host's name is looked up in the first of them.
    while (IsOpening()) {
        const QDeadlineTimer until = FStage == TStage::Refusing ? FRefusalMoment : FDeadline;
        const int left = int(std::max<qint64>(1, until.remainingTime()));
        if (FSocket.state() == QAbstractSocket::HostLookupState ||
            FSocket.state() == QAbstractSocket::ConnectingState)
            FSocket.waitForConnected(left);
        else if (FPort.Tls && FSocket.state() == QAbstractSocket::ConnectedState &&
                 !FSocket.isEncrypted())
            FSocket.waitForEncrypted(left);
        else
            FSocket.waitForReadyRead(left);
        Advance();
    }
    if (!FOpen)
        throw EAPDException(ecDriverError, FOpenError);
}

void TNetworkLine::Advance() {
    // Writing and flushing may raise the socket's signals at once, which
    // come back here: they are taken up when this pass is done.
    if (FAdvancing) {
        FAdvanceAgain = true;
        return;
    }
    FAdvancing = true;
    do {
        FAdvanceAgain = false;
        AdvanceOnce();
    } while (FAdvanceAgain && IsOpening());
    FAdvancing = false;
}

void TNetworkLine::AdvanceOnce() {
    switch (FStage) {
    case TStage::Idle:
    case TStage::Open:
        return;
    case TStage::Connecting: {
        const bool connected = FSocket.state() == QAbstractSocket::ConnectedState;
        if (!connected || (FPort.Tls && !FSocket.isEncrypted())) {
            if (!connected && FSocket.state() != QAbstractSocket::HostLookupState &&
                FSocket.state() != QAbstractSocket::ConnectingState)
                return Fail(FPort.Tls && FSocket.error() == QAbstractSocket::RemoteHostClosedError
                                ? QString::fromUtf8("TLS vägrades: fjärränden stängde förbindelsen")
                                : Cause());
            if (FDeadline.hasExpired())
                return Fail(QString::fromUtf8("värden %1 svarade inte").arg(FPort.Host));
            return WakeAt(FDeadline);
        }
        FStage = TStage::Agreeing;
        FSocket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        FSocket.write(FTelnet.Greeting());
        FSocket.flush();
        [[fallthrough]];
    }
    case TStage::Agreeing:
        // Looked at every time: a far end that talks on without agreeing
        // must not hold the open beyond its time.
        if (FTelnet.ComPortAgreed())
            return Opened();
        if (!FTelnet.ComPortRefused()) {
            if (FSocket.state() != QAbstractSocket::ConnectedState)
                return Fail(ClosedWhileAgreeing());
            if (FDeadline.hasExpired())
                return Fail(QString::fromUtf8("%1 svarar inte som en nätverksport (RFC 2217)")
                                .arg(FPort.Address()));
            return WakeAt(FDeadline);
        }
        // The reason, if it gives one, comes as the line's data before the
        // end; a far end that stays connected is given a moment, not more.
        FStage = TStage::Refusing;
        FRefusalMoment = QDeadlineTimer(kRefusalMoment);
        [[fallthrough]];
    case TStage::Refusing:
        if (FSocket.state() == QAbstractSocket::ConnectedState && FData.size() < kLongestReason &&
            !FRefusalMoment.hasExpired())
            return WakeAt(FRefusalMoment);
        return Fail(Refusal());
    }
}

void TNetworkLine::WakeAt(const QDeadlineTimer& deadline) {
    // Just after it: a timer may fire a little early.
    FTimer.start(int(deadline.remainingTime()) + 1);
}

void TNetworkLine::Opened() {
    FTimer.stop();
    // Open before the first write: a connection lost in it is a lost line.
    FStage = TStage::Open;
    FOpen = true;
    // What came before is the negotiation's; what comes from now on is the line's.
    FData.clear();
    FRead = 0;
    FSocket.write(FTelnet.TakeReplies());
    FSocket.write(TTelnetComPort::LineSettings(FSettings.Baud, FSettings.DataBits, FSettings.Parity,
                                               FSettings.StopBits, FSettings.Dtr, FSettings.Rts));
    FSocket.flush();
    emit OpenEnded(QString());
}

void TNetworkLine::Fail(const QString& cause) {
    if (!IsOpening())
        return; // ended already
    FTimer.stop();
    FStage = TStage::Idle;
    FClosing = true; // the connection's end is the open's failure, not a lost line
    FSocket.abort();
    FClosing = false;
    FOpenError = QString::fromUtf8("Kan inte ansluta till %1 (%2): %3")
                     .arg(FPort.Name, FPort.Address(), cause);
    emit OpenEnded(FOpenError);
}

QString TNetworkLine::ClosedWhileAgreeing() const {
    if (FSocket.error() != QAbstractSocket::RemoteHostClosedError)
        return Cause();
    // Closed at once: a TLS server checks a client's certificate after the
    // client's side of the handshake is done; a plain connection may have
    // reached a port that wants TLS.
    return FPort.Tls ? QString::fromUtf8("TLS vägrades: andra änden stängde förbindelsen "
                                         "(godtogs inte klientcertifikatet?)")
                     : QString::fromUtf8("fjärränden stängde förbindelsen utan att svara som "
                                         "en nätverksport (kräver den TLS?)");
}

QString TNetworkLine::Refusal() const {
    QString reason;
    for (const QChar c : QString::fromUtf8(FData.left(kLongestReason)))
        if (c.isPrint())
            reason += c;
    reason = reason.trimmed();
    return reason.isEmpty()
               ? QString::fromUtf8("andra änden vägrade att vara nätverksport (RFC 2217)")
               : QString::fromUtf8("andra änden vägrade: %1").arg(reason);
}

void TNetworkLine::Close() {
    FTimer.stop();
    FStage = TStage::Idle;
    if (FSocket.state() == QAbstractSocket::UnconnectedState && !FOpen)
        return;
    FClosing = true;
    FOpen = false;
    FSocket.abort();
    FClosing = false;
}

void TNetworkLine::SetBaud(quint32 baud) {
    if (!FOpen)
        return;
    FSocket.write(TTelnetComPort::BaudRate(baud));
    FSocket.flush();
}

void TNetworkLine::ReadSocket() {
    const QByteArray bytes = FSocket.readAll();
    if (bytes.isEmpty())
        return;
    // What was taken goes before the buffer grows again.
    if (FRead > 0 && FRead == FData.size()) {
        FData.clear();
        FRead = 0;
    } else if (FRead > 4096) {
        FData.remove(0, FRead);
        FRead = 0;
    }
    FTelnet.Receive(bytes, FData);
    FTelnet.TakeCommands(); // the far end's answers to the line's settings: nothing to act on
    const QByteArray replies = FTelnet.TakeReplies();
    if (!replies.isEmpty() && FSocket.state() == QAbstractSocket::ConnectedState) {
        FSocket.write(replies);
        FSocket.flush();
    }
    Advance();
}

void TNetworkLine::SocketFailed() {
    if (IsOpening())
        return Advance();
    // A look that found nothing (Pull's wait of no time) is no failure.
    if (FClosing || !FOpen || !FLost.isEmpty() ||
        (FSocket.error() == QAbstractSocket::SocketTimeoutError &&
         FSocket.state() == QAbstractSocket::ConnectedState))
        return;
    FLost = FSocket.error() == QAbstractSocket::UnknownSocketError
                ? QString::fromUtf8("fjärränden stängde förbindelsen")
                : Cause();
}

void TNetworkLine::Write(QByteArrayView data) {
    if (!FOpen || !FLost.isEmpty())
        return;
    FSocket.write(FTelnet.Encode(data));
    FSocket.flush();
}

void TNetworkLine::Flush() {
    if (FOpen && FLost.isEmpty())
        FSocket.flush();
}

void TNetworkLine::Pull() {
    if (!FOpen || !FLost.isEmpty())
        return;
    // The socket reads only when the event loop or a wait lets it: a wait
    // of no time, and only when the system holds something (the end of the
    // connection too), so that an idle look costs one poll.
    pollfd connection{int(FSocket.socketDescriptor()), POLLIN, 0};
    if (::poll(&connection, 1, 0) > 0)
        FSocket.waitForReadyRead(0);
    ReadSocket();
}

char TNetworkLine::Take() {
    return FData[FRead++];
}

void TNetworkLine::ClearInput() {
    ReadSocket();
    FData.clear();
    FRead = 0;
}

void TNetworkLine::ClearOutput() {
    // What the socket has not yet handed to the network is the output
    // buffer; what the far end holds is beyond reach, as in a cable.
}
