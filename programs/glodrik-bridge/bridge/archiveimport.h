#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;

// Sends the day files of an archive folder to the time-series database
// once: every row of each "YYYY-MM-DD.csv" (the one of a day's files that
// has the clock time of each row and both logs' series) as a sample line
// at its second, labelled with the burner's name. The same folder sent
// twice gives the same times and labels, which the database keeps once.
//
// A row that cannot be read is logged with its file and line and left
// out; a database that cannot be reached or refuses a batch ends the
// import with an error naming the day (what went before has arrived).
class TArchiveImport {
public:
    using TLog = std::function<void(const QString&)>;

    struct TResult {
        int Days = 0;
        qint64 Rows = 0;
        qint64 Skipped = 0; // rows that could not be read
    };

    TArchiveImport(QUrl url, QString burner, TLog log);

    // Throws std::runtime_error for a folder that cannot be read or a
    // batch that does not arrive.
    TResult Run(const QString& folder);

private:
    qint64 SendDay(const QString& path, TResult& result);
    void Post(const QByteArray& body, const QString& day);

    QUrl FUrl;
    QString FBurner;
    TLog FLog;
};
