#pragma once

#include <QByteArray>
#include <QString>

#include <deque>
#include <functional>

// The samples kept on disk while the database cannot be reached: a folder
// of batch files, oldest first, each written whole or not at all, so a
// crash loses none that was kept. Over the cap the oldest files go first,
// and the samples (lines) they held are counted as dropped; the files of a
// request under way (Take) are not among them. What is kept is sent after
// a restart too.
class THistoryBacklog {
public:
    using TLog = std::function<void(const QString&)>;

    THistoryBacklog(QString folder, qint64 capBytes, TLog log);

    bool IsEmpty() const { return FFiles.empty(); }
    qint64 Bytes() const { return FBytes; }
    // Samples dropped over the cap, or unreadable, since the start.
    qint64 Dropped() const { return FDropped; }

    // Keeps a batch after the others, or before them (samples older than
    // every one kept). Not while files are taken.
    void Push(const QByteArray& batch);
    void PushFront(const QByteArray& batch);
    // The oldest batches joined, up to `maxBytes` (at least one), taken for
    // a request: the cap leaves them alone until Sent (they go) or
    // Released (they stay, the request failed). Empty when nothing is kept.
    QByteArray Take(qint64 maxBytes);
    void Sent();
    void Release() { FTaken = 0; }
    qsizetype Taken() const { return FTaken; }

private:
    struct TFile {
        QString Path;
        qint64 Bytes;
        qint64 Lines;
        qint64 Number;
    };
    void Keep(const QByteArray& batch, bool front);
    bool Write(qint64 number, const QByteArray& batch);
    // Drops the oldest file not taken; false when every file is taken.
    bool DropOldest();
    void Remove(qsizetype at);

    QString FFolder;
    qint64 FCap;
    TLog FLog;
    std::deque<TFile> FFiles;
    qsizetype FTaken = 0; // the first files, in a request under way
    qint64 FBytes = 0;
    qint64 FDropped = 0;
    // The next file's number at the back; those at the front count down
    // from the first, so they never run out in practice.
    qint64 FNext = 1'000'000'000;
};
