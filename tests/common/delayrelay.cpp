/*
 * Relays one TCP client at a time to a target, holding every chunk for half the round trip, with
 * all sockets and the timer inside a worker that lives in the relay's own thread. The constructor
 * moves the worker there and waits until Listen has made the server and timer. Accept pairs each
 * client with a new target socket, Hold queues chunks with their due time, and Release writes the
 * due ones in order and rearms the single-shot timer for the next. The destructor deletes the
 * worker in its thread before stopping the thread.
 */
#include "delayrelay.h"

#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

TDelayRelay::TDelayRelay(QHostAddress targetHost, quint16 targetPort,
                         std::chrono::milliseconds roundTrip, const QSslConfiguration& tls)
    : FWorker(new TWorker(std::move(targetHost), targetPort, roundTrip / 2, tls)) {
    FWorker->moveToThread(&FThread);
    FThread.start();
    // Blocking, so FPort is already set when the constructor returns and Port() reports it from
    // the start.
    QMetaObject::invokeMethod(FWorker, &TWorker::Listen, Qt::BlockingQueuedConnection);
}

TDelayRelay::~TDelayRelay() {
    // Deleted in its own thread, with its sockets and timer.
    QMetaObject::invokeMethod(
        FWorker, [this] { delete FWorker; }, Qt::BlockingQueuedConnection);
    FThread.quit();
    FThread.wait();
}

quint16 TDelayRelay::Port() const {
    return FWorker->FPort;
}

TDelayRelay::TWorker::~TWorker() {
    // The client's socket is the server's child: it goes first.
    delete FClient;
    delete FTarget;
    delete FServer;
    delete FTimer;
}

void TDelayRelay::TWorker::Listen() {
    if (FTls.isNull()) {
        FServer = new QTcpServer;
    } else {
        auto* server = new QSslServer;
        server->setSslConfiguration(FTls);
        FServer = server;
    }
    FTimer = new QTimer;
    FTimer->setSingleShot(true);
    FTimer->setTimerType(Qt::PreciseTimer);
    connect(FTimer, &QTimer::timeout, this, &TWorker::Release);
    // A TLS server's connection is pending once its handshake is over.
    connect(FServer, &QTcpServer::pendingConnectionAvailable, this, &TWorker::Accept);
    if (FServer->listen(QHostAddress::LocalHost, 0))
        FPort = FServer->serverPort();
}

void TDelayRelay::TWorker::Accept() {
    QTcpSocket* client = FServer->nextPendingConnection();
    if (!client)
        return;
    // A new connection replaces the old pair, and chunks still held for that pair are dropped.
    delete FClient;
    delete FTarget;
    FHeld.clear();
    FClient = client;
    FTarget = new QTcpSocket;
    for (QTcpSocket* socket : {FClient, FTarget})
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(FClient, &QTcpSocket::readyRead, this, [this] { Hold(FClient, true); });
    connect(FTarget, &QTcpSocket::readyRead, this, [this] { Hold(FTarget, false); });
    // An end closed is passed on at once: the bench measures the data's delay.
    connect(FClient, &QTcpSocket::disconnected, FTarget, &QTcpSocket::disconnectFromHost);
    connect(FTarget, &QTcpSocket::disconnected, FClient, &QTcpSocket::disconnectFromHost);
    FTarget->connectToHost(FTargetHost, FTargetPort);
}

void TDelayRelay::TWorker::Hold(QTcpSocket* from, bool toTarget) {
    const QByteArray bytes = from->readAll();
    if (bytes.isEmpty())
        return;
    // Every chunk waits the same FHalf, so queue order is due order; with a 40 ms round trip, a
    // chunk read at t goes out at t + 20 ms.
    FHeld.push_back({std::chrono::steady_clock::now() + FHalf, bytes, toTarget});
    // An active timer already covers the front chunk; otherwise Release writes what is due and
    // arms the timer.
    if (!FTimer->isActive())
        Release();
}

void TDelayRelay::TWorker::Release() {
    const auto now = std::chrono::steady_clock::now();
    while (!FHeld.empty() && FHeld.front().Due <= now) {
        THeld& held = FHeld.front();
        QTcpSocket* to = held.ToTarget ? FTarget : FClient;
        // A chunk for a side that has closed is popped without being written.
        if (to && to->state() != QAbstractSocket::UnconnectedState)
            to->write(held.Bytes);
        FHeld.pop_front();
    }
    if (!FHeld.empty())
        FTimer->start(int(std::max<qint64>(
            0, std::chrono::ceil<std::chrono::milliseconds>(FHeld.front().Due - now).count())));
}
