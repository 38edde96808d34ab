#include "victoriametrics.h"

#include "mosquittobroker.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>
#include <QUrlQuery>

#include <algorithm>

TVictoriaMetrics::TVictoriaMetrics() : FPort(FreePort()) {
    FServer.setProcessChannelMode(QProcess::MergedChannels);
}

TVictoriaMetrics::~TVictoriaMetrics() {
    Kill();
}

bool TVictoriaMetrics::Start() {
    // As the guide says to run it: one sample a time and series, however
    // often it came, and a retention long enough for old day files.
    FServer.start(QStringLiteral("/usr/bin/victoria-metrics"),
                  {QStringLiteral("-httpListenAddr=127.0.0.1:%1").arg(FPort),
                   QStringLiteral("-storageDataPath=%1").arg(DataPath()),
                   QStringLiteral("-dedup.minScrapeInterval=1ms"),
                   QStringLiteral("-retentionPeriod=100y"), QStringLiteral("-loggerLevel=ERROR")});
    if (!FServer.waitForStarted(5000))
        return false;
    for (QDeadlineTimer deadline(20000); !deadline.hasExpired(); QThread::msleep(50))
        if (Accepts(FPort))
            return true;
    return false;
}

void TVictoriaMetrics::Kill() {
    if (FServer.state() == QProcess::NotRunning)
        return;
    FServer.kill();
    FServer.waitForFinished(5000);
}

void TVictoriaMetrics::Stop() {
    if (FServer.state() == QProcess::NotRunning)
        return;
    FServer.terminate();
    if (!FServer.waitForFinished(30000))
        Kill();
}

QString TVictoriaMetrics::WriteUrl() const {
    return QStringLiteral("http://127.0.0.1:%1/write").arg(FPort);
}

QByteArray TVictoriaMetrics::Get(const QString& path) {
    QNetworkAccessManager network;
    if (path != u"/internal/force_flush")
        Get(QStringLiteral("/internal/force_flush"));
    QNetworkReply* reply =
        network.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(FPort) + path)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return body;
}

QList<TVictoriaMetrics::TSample> TVictoriaMetrics::Export(const QString& series) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("match[]"), series);
    QList<TSample> samples;
    const QByteArray body =
        Get(QStringLiteral("/api/v1/export?") + query.toString(QUrl::FullyEncoded));
    for (const QByteArray& line : body.split('\n')) {
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        const QJsonArray values = object.value(QStringLiteral("values")).toArray();
        const QJsonArray times = object.value(QStringLiteral("timestamps")).toArray();
        for (qsizetype i = 0; i < values.size() && i < times.size(); ++i)
            samples.append({qint64(times[i].toDouble()), values[i].toDouble()});
    }
    std::sort(samples.begin(), samples.end(),
              [](const TSample& a, const TSample& b) { return a.Ms < b.Ms; });
    return samples;
}
