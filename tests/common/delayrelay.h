#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QSslConfiguration>
#include <QThread>

#include <chrono>
#include <deque>
#include <memory>

class QTcpServer;
class QTcpSocket;
class QTimer;

// A TCP relay that delays the network: every chunk read from one side is
// held for half the round trip before it goes out on the other, in each
// direction, as a long line would. Given a TLS configuration, it is a TLS
// server towards its client (with that configuration's certificate, and
// its peer verification for the client's) and plain towards its target.
// It runs in a thread of its own, so that a program that waits without its
// event loop (a port opening) meets it all the same. One connection at a
// time.
class TDelayRelay {
public:
    TDelayRelay(QHostAddress targetHost, quint16 targetPort, std::chrono::milliseconds roundTrip,
                const QSslConfiguration& tls = {});
    ~TDelayRelay();

    // The loopback port it listens on; 0 when it could not listen.
    quint16 Port() const;

private:
    class TWorker;
    QThread FThread;
    TWorker* FWorker;
};

// The relay's sockets and timer, all in the relay's thread.
class TDelayRelay::TWorker : public QObject {
    Q_OBJECT

public:
    TWorker(QHostAddress targetHost, quint16 targetPort, std::chrono::milliseconds half,
            QSslConfiguration tls)
        : FTargetHost(std::move(targetHost)), FTargetPort(targetPort), FHalf(half),
          FTls(std::move(tls)) {}
    ~TWorker() override;

    void Listen();
    quint16 FPort = 0;

private:
    struct THeld {
        std::chrono::steady_clock::time_point Due;
        QByteArray Bytes;
        bool ToTarget;
    };
    void Accept();
    void Hold(QTcpSocket* from, bool toTarget);
    void Release();

    QHostAddress FTargetHost;
    quint16 FTargetPort;
    std::chrono::milliseconds FHalf;
    QSslConfiguration FTls; // null: plain TCP
    QTcpServer* FServer = nullptr;
    QTcpSocket* FClient = nullptr;
    QTcpSocket* FTarget = nullptr;
    QTimer* FTimer = nullptr;
    std::deque<THeld> FHeld;
};
