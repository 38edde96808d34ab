#include "archiveimport.h"

#include "archivereader.h"
#include "historylines.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

#include <limits>
#include <stdexcept>

namespace {

// A request's body at most: a day is about 10 MB of lines.
constexpr qsizetype kBatchBytes = 1 << 20;
constexpr int kRequestTimeoutMs = 60000;

} // namespace

TArchiveImport::TArchiveImport(QUrl url, QString burner, TLog log, QObject* parent)
    : QObject(parent), FUrl(std::move(url)), FBurner(std::move(burner)), FLog(std::move(log)) {}

void TArchiveImport::Start(const QString& folder) {
    QTimer::singleShot(0, this, [this, folder] {
        const QDir dir(folder);
        if (!dir.exists()) {
            Fail(QStringLiteral("no such folder: %1").arg(folder));
            return;
        }
        static const QRegularExpression dayFile(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}\\.csv$"));
        for (const QString& name :
             dir.entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name))
            if (dayFile.match(name).hasMatch())
                FFiles << dir.filePath(name);
        Next();
    });
}

void TArchiveImport::Fail(const QString& message) {
    if (OnFailed)
        OnFailed(message);
}

void TArchiveImport::Next() {
    QByteArray body;
    try {
        body = ReadBatch();
    } catch (const std::exception& error) {
        Fail(QString::fromUtf8(error.what()));
        return;
    }
    if (body.isEmpty()) {
        if (OnDone)
            OnDone(FResult);
        return;
    }
    QNetworkRequest request(FUrl);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/plain"));
    request.setTransferTimeout(kRequestTimeoutMs);
    QNetworkReply* reply = FNetwork.post(request, body);
    const QString day = FDay;
    connect(reply, &QNetworkReply::finished, this, [this, reply, day] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300) {
            Fail(QStringLiteral("%1 did not arrive at %2: %3")
                     .arg(day, FUrl.toDisplayString(),
                          status > 0 ? QStringLiteral("HTTP %1 %2")
                                           .arg(status)
                                           .arg(QString::fromUtf8(reply->readAll().left(300)))
                                     : reply->errorString()));
            return;
        }
        Next();
    });
}

void TArchiveImport::OpenNextFile() {
    FFile.setFileName(FFiles[FNextFile++]);
    if (!FFile.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("cannot read %1: %2")
                                     .arg(FFile.fileName(), FFile.errorString())
                                     .toStdString());
    FDay = QFileInfo(FFile.fileName()).completeBaseName();
    FLineNumber = 0;
    FDayRows = 0;
    FLast = std::numeric_limits<qint64>::min();
}

void TArchiveImport::EndFile() {
    FFile.close();
    FLog(QStringLiteral("import: %1: %2 rows").arg(FDay).arg(FDayRows));
    FResult.Rows += FDayRows;
    ++FResult.Days;
}

QByteArray TArchiveImport::ReadBatch() {
    QByteArray batch;
    while (batch.size() < kBatchBytes) {
        if (!FFile.isOpen()) {
            if (FNextFile >= FFiles.size())
                break;
            OpenNextFile();
        }
        if (FFile.atEnd()) {
            EndFile();
            continue;
        }
        const QByteArray line = FFile.readLine().trimmed();
        // The first line holds the titles (after a byte-order mark).
        if (++FLineNumber > 1 && !line.isEmpty())
            Take(line, batch);
    }
    return batch;
}

void TArchiveImport::Take(QByteArrayView line, QByteArray& batch) {
    const std::optional<TDayRow> row = FRowReader.Read(line, FLast);
    if (!row) {
        ++FResult.Skipped;
        FLog(QStringLiteral("import: %1:%2: not a row of the day file, left out")
                 .arg(FFile.fileName())
                 .arg(FLineNumber));
        return;
    }
    const std::array<double, 10>& v = row->Values;
    batch += HistoryLine(FBurner, QDateTime::fromSecsSinceEpoch(row->Second),
                         {v[0], v[1], v[2], v[3]}, {v[4], v[5], v[6], v[7], v[8], v[9]});
    ++FDayRows;
    FLast = row->Second;
}
