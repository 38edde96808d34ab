#pragma once

#include "historybacklog.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <deque>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// Sends the samples to a time-series database in batches every few
// seconds, by HTTP POST of InfluxDB lines. The requests are asynchronous:
// nothing here waits, so the serial polling never does.
//
// While the database cannot be reached, or while older samples still wait,
// each batch goes to the backlog on disk, in order; every batch sent well
// sends the next ones kept, up to kDrainBytes a request, until none is
// left. A request the database refuses as bad (400, 422) would be refused
// again: it is logged and its samples counted as dropped instead of
// blocking the rest.
//
// A database that stops without warning (a crash, kill -9, a power cut)
// loses what it took in the seconds before, which it had answered for but
// not yet put on its disk. So the batches answered in the last
// kResendSeconds are kept, and when the database cannot be reached they go
// to the backlog again, ahead of the rest: sent twice, a sample is kept
// once, since the database keeps one value a time and label (InfluxDB
// always, VictoriaMetrics with deduplication on; see the guide).
class THistoryWriter : public QObject {
    Q_OBJECT

public:
    using TLog = std::function<void(const QString&)>;

    static constexpr qint64 kDrainBytes = 1 << 20;
    static constexpr qint64 kResendSeconds = 60;
    // What the last minute may hold at most: a drain's requests too.
    static constexpr qint64 kResendBytes = 64 << 20;

    THistoryWriter(const QUrl& url, int batchSeconds, const QString& backlogFolder,
                   qint64 backlogBytes, TLog log, QObject* parent = nullptr);
    // What was not sent yet goes to the backlog, for the next start.
    ~THistoryWriter() override;

    // One sample line (see HistoryLine).
    void Add(const QByteArray& line);

    qint64 Sent() const { return FSent; }
    qint64 Dropped() const { return FDropped + FBacklog.Dropped(); }
    qint64 BacklogBytes() const { return FBacklog.Bytes(); }
    bool Reachable() const { return FReachable; }

private:
    void Batch();
    void Post(const QByteArray& body, int backlogFiles);
    // The oldest batches kept, up to kDrainBytes, in one request.
    void PostKept();
    void Finished(QNetworkReply* reply, const QByteArray& body, int backlogFiles);
    void Answered(const QByteArray& body);

    QUrl FUrl;
    TLog FLog;
    THistoryBacklog FBacklog;
    QNetworkAccessManager* FNetwork;
    QTimer FTimer;
    QByteArray FPending;
    QByteArray FUnanswered; // a batch under way that is in no backlog file
    struct TAnswered {
        qint64 AtMs; // when the database answered for it
        QByteArray Body;
    };
    std::deque<TAnswered> FAnswered; // the last kResendSeconds' batches
    bool FInFlight = false;
    bool FReachable = true; // until a request fails; a failure is logged once
    qint64 FSent = 0;
    qint64 FDropped = 0;
};
