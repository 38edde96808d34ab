#pragma once

#include "archivereader.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// Sends the day files of an archive folder to the time-series database
// once: every row of each "YYYY-MM-DD.csv" (the one of a day's files that
// has the clock time of each row and both logs' series) as a sample line
// at its second, labelled with the burner's name. The same folder sent
// twice gives the same times and labels, which the database keeps once.
//
// Driven by the event loop: a batch is read while the last one is on its
// way. A row that cannot be read is logged with its file and line and
// left out; a folder or file that cannot be read, or a batch the database
// does not take, ends the import with an error (what went before arrived).
class TArchiveImport : public QObject {
    Q_OBJECT

public:
    using TLog = std::function<void(const QString&)>;

    struct TResult {
        int Days = 0;
        qint64 Rows = 0;
        qint64 Skipped = 0; // rows that could not be read
    };

    TArchiveImport(QUrl url, QString burner, TLog log, QObject* parent = nullptr);

    // Begins once the event loop runs; OnDone or OnFailed follows.
    void Start(const QString& folder);
    std::function<void(const TResult& result)> OnDone;
    std::function<void(const QString& message)> OnFailed;

private:
    void Next();
    // The next batch, up to kBatchBytes, across the files; empty at the end.
    // Throws std::runtime_error for a file that cannot be read.
    QByteArray ReadBatch();
    void OpenNextFile();
    void EndFile();
    void Take(QByteArrayView line, QByteArray& batch);
    void Fail(const QString& message);

    QUrl FUrl;
    QString FBurner;
    TLog FLog;
    QNetworkAccessManager FNetwork;
    QStringList FFiles;
    qsizetype FNextFile = 0;
    QFile FFile;
    QString FDay; // of the open file
    int FLineNumber = 0;
    qint64 FDayRows = 0;
    qint64 FLast = 0; // the last row's second
    TDayRowReader FRowReader;
    TResult FResult;
};
