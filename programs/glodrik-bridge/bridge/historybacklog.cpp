#include "historybacklog.h"

#include "safefile.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace {

// Names sort as numbers: ten digits, zero-filled.
QString FileName(qint64 number) {
    return QStringLiteral("%1.lp").arg(number, 10, 10, QLatin1Char('0'));
}

} // namespace

THistoryBacklog::THistoryBacklog(QString folder, qint64 capBytes, TLog log)
    : FFolder(std::move(folder)), FCap(capBytes), FLog(std::move(log)) {
    QDir dir(FFolder);
    if (!dir.exists() && !dir.mkpath(QStringLiteral(".")))
        FLog(QStringLiteral("history: cannot make the backlog folder %1").arg(FFolder));
    // Left from before a restart: sent first. Half-written files never get
    // their name (see SaveWholeFile), so every file here is whole.
    const QStringList names = dir.entryList({QStringLiteral("*.lp")}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        const qint64 bytes = QFileInfo(path).size();
        const qint64 number = name.chopped(3).toLongLong();
        FFiles.push_back({path, bytes, number});
        FBytes += bytes;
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
    const qint64 number =
        front && !FFiles.empty() ? std::max<qint64>(FFiles.front().Number - 1, 0) : FNext++;
    if (!Write(number, batch))
        return;
    const TFile file{QDir(FFolder).filePath(FileName(number)), batch.size(), number};
    if (front)
        FFiles.push_front(file);
    else
        FFiles.push_back(file);
    FBytes += batch.size();
    // Over the cap the oldest go, which may be this one.
    while (FBytes > FCap && FFiles.size() > 1)
        DropOldest();
}

void THistoryBacklog::DropOldest() {
    const TFile file = FFiles.front();
    QFile data(file.Path);
    const qint64 lines = data.open(QIODevice::ReadOnly) ? data.readAll().count('\n') : 0;
    data.close();
    QFile::remove(file.Path);
    FFiles.pop_front();
    FBytes -= file.Bytes;
    FDropped += lines;
    FLog(QStringLiteral("history: backlog over %1 MiB, the oldest %2 samples dropped (%3 in all)")
             .arg(FCap / (1024 * 1024))
             .arg(lines)
             .arg(FDropped));
}

QByteArray THistoryBacklog::Oldest(qint64 maxBytes, int& count) const {
    QByteArray joined;
    count = 0;
    for (const TFile& file : FFiles) {
        if (count > 0 && joined.size() + file.Bytes > maxBytes)
            break;
        QFile data(file.Path);
        if (data.open(QIODevice::ReadOnly))
            joined += data.readAll();
        ++count;
    }
    return joined;
}

void THistoryBacklog::RemoveOldest(int count) {
    for (int i = 0; i < count && !FFiles.empty(); ++i) {
        QFile::remove(FFiles.front().Path);
        FBytes -= FFiles.front().Bytes;
        FFiles.pop_front();
    }
}
