#include "archiveimport.h"

#include "archivereader.h"
#include "historylines.h"
#include "numbertext.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

#include <limits>
#include <stdexcept>

namespace {

// A request's body at most: a day is about 10 MB of lines.
constexpr qsizetype kBatchBytes = 1 << 20;
constexpr int kRequestTimeoutMs = 60000;

[[noreturn]] void Fail(const QString& message) {
    throw std::runtime_error(message.toStdString());
}

} // namespace

TArchiveImport::TArchiveImport(QUrl url, QString burner, TLog log)
    : FUrl(std::move(url)), FBurner(std::move(burner)), FLog(std::move(log)) {}

TArchiveImport::TResult TArchiveImport::Run(const QString& folder) {
    const QDir dir(folder);
    if (!dir.exists())
        Fail(QStringLiteral("no such folder: %1").arg(folder));
    static const QRegularExpression dayFile(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}\\.csv$"));
    TResult result;
    for (const QString& name : dir.entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name)) {
        if (!dayFile.match(name).hasMatch())
            continue;
        result.Rows += SendDay(dir.filePath(name), result);
        ++result.Days;
    }
    return result;
}

qint64 TArchiveImport::SendDay(const QString& path, TResult& result) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    const QString day = QFileInfo(path).completeBaseName();
    // The day files are written in Glodrik's Swedish setting: ';' between
    // the fields, decimal commas.
    const TNumberSigns signs(QLocale(QLocale::Swedish, QLocale::Sweden));
    QByteArray batch;
    qint64 rows = 0;
    int lineNumber = 0;
    bool header = true;
    qint64 last = std::numeric_limits<qint64>::min(); // the last row's second
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        ++lineNumber;
        if (header) { // the titles, after a byte-order mark
            header = false;
            continue;
        }
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(u';');
        const QDateTime local =
            QDateTime::fromString(fields.constFirst(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // The hour the clock is set back comes twice in the file.
        const QDateTime time = local.isValid()
                                   ? QDateTime::fromSecsSinceEpoch(LocalSecondAfter(local, last))
                                   : QDateTime();
        std::array<double, 10> values{};
        bool ok = fields.size() == 12 && time.isValid();
        for (int k = 0; ok && k < 10; ++k) {
            const std::optional<double> value = ParseNumber(fields[k + 2], signs);
            ok = value.has_value();
            values[size_t(k)] = value.value_or(0);
        }
        if (!ok) {
            ++result.Skipped;
            FLog(QStringLiteral("import: %1:%2: not a row of the day file, left out")
                     .arg(path)
                     .arg(lineNumber));
            continue;
        }
        batch += HistoryLine(FBurner, time, {values[0], values[1], values[2], values[3]},
                             {values[4], values[5], values[6], values[7], values[8], values[9]});
        ++rows;
        last = time.toSecsSinceEpoch();
        if (batch.size() >= kBatchBytes)
            Post(std::exchange(batch, {}), day);
    }
    if (!batch.isEmpty())
        Post(batch, day);
    FLog(QStringLiteral("import: %1: %2 rows").arg(day).arg(rows));
    return rows;
}

void TArchiveImport::Post(const QByteArray& body, const QString& day) {
    QNetworkAccessManager network;
    QNetworkRequest request(FUrl);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/plain"));
    request.setTransferTimeout(kRequestTimeoutMs);
    QNetworkReply* reply = network.post(request, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300)
        Fail(QStringLiteral("%1 did not arrive at %2: %3")
                 .arg(day, FUrl.toDisplayString(),
                      status > 0 ? QStringLiteral("HTTP %1 %2")
                                       .arg(status)
                                       .arg(QString::fromUtf8(reply->readAll().left(300)))
                                 : reply->errorString()));
}
