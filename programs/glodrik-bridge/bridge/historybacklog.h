#pragma once

#include <QByteArray>
#include <QString>

#include <deque>
#include <functional>

// The samples kept on disk while the database cannot be reached: a folder
// of batch files, oldest first, each written whole or not at all, so a
// crash loses none that was kept. Over the cap the oldest files go first,
// and the samples (lines) they held are counted as dropped. What is kept
// is sent after a restart too.
class THistoryBacklog {
public:
    using TLog = std::function<void(const QString&)>;

    THistoryBacklog(QString folder, qint64 capBytes, TLog log);

    bool IsEmpty() const { return FFiles.empty(); }
    qint64 Bytes() const { return FBytes; }
    // Samples dropped over the cap since the start.
    qint64 Dropped() const { return FDropped; }

    // Keeps a batch after the others, or before them (samples older than
    // every one kept).
    void Push(const QByteArray& batch);
    void PushFront(const QByteArray& batch);
    // The oldest batches joined, up to `maxBytes` (at least one); `count`
    // tells how many, for Remove once they went.
    QByteArray Oldest(qint64 maxBytes, int& count) const;
    void RemoveOldest(int count);

private:
    struct TFile {
        QString Path;
        qint64 Bytes;
        qint64 Number;
    };
    void Keep(const QByteArray& batch, bool front);
    bool Write(qint64 number, const QByteArray& batch);
    void DropOldest();

    QString FFolder;
    qint64 FCap;
    TLog FLog;
    std::deque<TFile> FFiles;
    qint64 FBytes = 0;
    qint64 FDropped = 0;
    // The next file's number at the back; those at the front count down
    // from the first, so they never run out in practice.
    qint64 FNext = 1'000'000'000;
};
