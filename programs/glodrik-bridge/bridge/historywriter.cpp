#include "historywriter.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

// A database that answers nothing in this time is taken as away.
constexpr int kRequestTimeoutMs = 10000;

qint64 Lines(const QByteArray& body) {
    return body.count('\n');
}

} // namespace

THistoryWriter::THistoryWriter(const QUrl& url, int batchSeconds, const QString& backlogFolder,
                               qint64 backlogBytes, TLog log, QObject* parent)
    : QObject(parent), FUrl(url), FLog(std::move(log)), FBacklog(backlogFolder, backlogBytes, FLog),
      FNetwork(new QNetworkAccessManager(this)) {
    FTimer.setInterval(batchSeconds * 1000);
    connect(&FTimer, &QTimer::timeout, this, &THistoryWriter::Batch);
    FTimer.start();
}

THistoryWriter::~THistoryWriter() {
    // A batch whose answer did not come may have arrived: sent again, the
    // database keeps one of each time and label (deduplication). It is
    // older than what was kept while it was under way.
    FBacklog.Release();
    FBacklog.PushFront(FUnanswered);
    FBacklog.Push(FPending);
}

void THistoryWriter::Add(const QByteArray& line) {
    FPending += line;
}

void THistoryWriter::Batch() {
    if (FInFlight) {
        // Kept in order behind the one under way.
        FBacklog.Push(std::exchange(FPending, {}));
        return;
    }
    if (!FBacklog.IsEmpty()) {
        FBacklog.Push(std::exchange(FPending, {}));
        PostKept();
        return;
    }
    if (!FPending.isEmpty())
        Post(std::exchange(FPending, {}), 0);
}

void THistoryWriter::Post(const QByteArray& body, int backlogFiles) {
    QNetworkRequest request(FUrl);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/plain"));
    request.setTransferTimeout(kRequestTimeoutMs);
    FInFlight = true;
    FUnanswered = backlogFiles == 0 ? body : QByteArray();
    QNetworkReply* reply = FNetwork->post(request, body);
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, body, backlogFiles] { Finished(reply, body, backlogFiles); });
}

void THistoryWriter::PostKept() {
    const QByteArray body = FBacklog.Take(kDrainBytes);
    if (!body.isEmpty())
        Post(body, int(FBacklog.Taken()));
}

void THistoryWriter::Answered(const QByteArray& body) {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    FAnswered.push_back({now, body});
    qint64 bytes = 0;
    for (const TAnswered& answered : FAnswered)
        bytes += answered.Body.size();
    while (!FAnswered.empty() &&
           (FAnswered.front().AtMs < now - kResendSeconds * 1000 || bytes > kResendBytes)) {
        bytes -= FAnswered.front().Body.size();
        FAnswered.pop_front();
    }
}

void THistoryWriter::Finished(QNetworkReply* reply, const QByteArray& body, int backlogFiles) {
    reply->deleteLater();
    FInFlight = false;
    FUnanswered.clear();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
        FSent += Lines(body);
        FBacklog.Sent();
        Answered(body);
        if (!FReachable) {
            FReachable = true;
            FLog(QStringLiteral("history: the database answers again at %1")
                     .arg(FUrl.toDisplayString()));
        }
        // Drained at the pace the database answers, not the batches'.
        if (!FBacklog.IsEmpty())
            PostKept();
        return;
    }
    if (status == 400 || status == 422) {
        // Samples the database cannot take: they would be refused again.
        // (Another 4xx - a wrong path, a login, a proxy's limit - is the
        // way to the database failing: kept and tried again.)
        FDropped += Lines(body);
        FBacklog.Sent();
        FLog(QStringLiteral("history: %1 samples refused by the database (HTTP %2): %3")
                 .arg(Lines(body))
                 .arg(status)
                 .arg(QString::fromUtf8(reply->readAll().left(300)).trimmed()));
        return;
    }
    FBacklog.Release();
    if (FReachable) {
        FReachable = false;
        // What the database answered for just before may be lost with it.
        QByteArray recent;
        for (const TAnswered& answered : FAnswered)
            recent += answered.Body;
        FAnswered.clear();
        if (backlogFiles == 0)
            FBacklog.PushFront(body);
        FBacklog.PushFront(recent);
        FLog(QStringLiteral("history: the database at %1 cannot be reached (%2); the samples are "
                            "kept on disk until it can")
                 .arg(FUrl.toDisplayString(),
                      status > 0 ? QStringLiteral("HTTP %1").arg(status) : reply->errorString()));
    } else if (backlogFiles == 0)
        FBacklog.PushFront(body); // older than what came while it was under way
}
