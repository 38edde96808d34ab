#include "historybacklog.h"

#include "safefile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <stdexcept>

namespace {

// Names sort as numbers: ten digits, zero-filled.
QString FileName(qint64 number) {
    return QStringLiteral("%1.lp").arg(number, 10, 10, QLatin1Char('0'));
}

qint64 LinesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
}

} // namespace

THistoryBacklog::THistoryBacklog(QString folder, qint64 capBytes, TLog log)
    : FFolder(std::move(folder)), FCap(capBytes), FLog(std::move(log)) {
    QDir dir(FFolder);
    if (!dir.exists() && !dir.mkpath(QStringLiteral(".")))
        FLog(QStringLiteral("history: cannot make the backlog folder %1").arg(FFolder));
    // Left from before a restart: sent first. A write cut off by a crash
    // leaves a file of another name (see SaveWholeFile): removed.
    static const QRegularExpression batchName(QStringLiteral("^\\d{10}\\.lp$"));
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        const QString path = dir.filePath(name);
        if (!batchName.match(name).hasMatch()) {
            QFile::remove(path);
            continue;
        }
        const qint64 number = name.chopped(3).toLongLong();
        FFiles.push_back({path, QFileInfo(path).size(), LinesOf(path), number});
        FBytes += FFiles.back().Bytes;
        FNext = std::max(FNext, number + 1);
    }
    if (!FFiles.empty())
        FLog(QStringLiteral("history: %1 KiB of samples kept from before, to be sent")
                 .arg(FBytes / 1024));
}

bool THistoryBacklog::Write(qint64 number, const QByteArray& batch) {
    try {
        SaveWholeFile(QDir(FFolder).filePath(FileName(number)), batch);
        return true;
    } catch (const std::exception& error) {
        FDropped += batch.count('\n');
        FLog(QStringLiteral("history: %1 samples dropped, the backlog cannot be written: %2")
                 .arg(batch.count('\n'))
                 .arg(QString::fromUtf8(error.what())));
        return false;
    }
}

void THistoryBacklog::Push(const QByteArray& batch) {
    Keep(batch, false);
}

void THistoryBacklog::PushFront(const QByteArray& batch) {
    Keep(batch, true);
}

void THistoryBacklog::Keep(const QByteArray& batch, bool front) {
    if (batch.isEmpty())
        return;
    // Before taken files would break what Sent removes.
    front = front && FTaken == 0;
    const qint64 number =
        front && !FFiles.empty() ? std::max<qint64>(FFiles.front().Number - 1, 0) : FNext++;
    if (!Write(number, batch))
        return;
    const TFile file{QDir(FFolder).filePath(FileName(number)), batch.size(), batch.count('\n'),
                     number};
    if (front)
        FFiles.push_front(file);
    else
        FFiles.push_back(file);
    FBytes += batch.size();
    // Over the cap the oldest go, which may be this one.
    while (FBytes > FCap && DropOldest()) {
    }
}

void THistoryBacklog::Remove(qsizetype at) {
    const auto it = FFiles.begin() + at;
    QFile::remove(it->Path);
    FBytes -= it->Bytes;
    FFiles.erase(it);
}

bool THistoryBacklog::DropOldest() {
    // The newest file stays: a cap below one batch keeps that one.
    if (FTaken >= qsizetype(FFiles.size()) - 1)
        return false;
    const qint64 lines = FFiles[size_t(FTaken)].Lines;
    Remove(FTaken);
    FDropped += lines;
    FLog(QStringLiteral("history: backlog over %1 MiB, the oldest %2 samples dropped (%3 in all)")
             .arg(FCap / (1024 * 1024))
             .arg(lines)
             .arg(FDropped));
    return true;
}

QByteArray THistoryBacklog::Take(qint64 maxBytes) {
    QByteArray joined;
    FTaken = 0;
    while (FTaken < qsizetype(FFiles.size())) {
        const TFile& file = FFiles[size_t(FTaken)];
        if (FTaken > 0 && joined.size() + file.Bytes > maxBytes)
            break;
        QFile data(file.Path);
        if (!data.open(QIODevice::ReadOnly)) {
            // Gone or unreadable: its samples cannot be sent.
            FDropped += file.Lines;
            FLog(QStringLiteral("history: %1 samples dropped, %2 cannot be read")
                     .arg(file.Lines)
                     .arg(file.Path));
            Remove(FTaken);
            continue;
        }
        joined += data.readAll();
        ++FTaken;
    }
    return joined;
}

void THistoryBacklog::Sent() {
    while (FTaken > 0) {
        Remove(0);
        --FTaken;
    }
}
