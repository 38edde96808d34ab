#pragma once

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class TProcessImage;
struct TEvent;

// The bridge's record: one set of files per local day in the archive
// folder, "YYYY-MM-DD.Log" and "YYYY-MM-DD.Seq" in the log files' format
// (header with the version and the parameters as they stood when the file
// began, then a row a second) and "YYYY-MM-DD.csv" in the CSV export's
// format with both logs' series and the clock time of each row.
// "YYYY-MM-DD.Evt" holds the day's events as the event lines of a log
// file's head ("!;Händelse;..."), one a line in the order they came, so
// that a span of days read from the archive shows its events.
//
// The files are written as Glodrik writes them in its Swedish setting (the
// date, decimal commas, the CSV's ';'), whatever the service's locale: a
// service's locale is the system's, often C, and the window reads them in
// Swedish.
//
// Every row is pushed to the disk as it is written, so a crash or a power
// cut loses at most that row; a row cut off half way is dropped when the
// file is taken up again. A restart appends to the day's files. Files of
// days more than KeepDays back are removed when a day begins.
class TDayArchive {
public:
    using TClock = std::function<QDateTime()>;

    TDayArchive(QString folder, int keepDays, const TProcessImage& image, TClock clock = {});
    ~TDayArchive();

    // One measured second of both logs, in the files of the clock's day.
    // Throws std::runtime_error naming the file when it cannot be written.
    void Record(const std::array<double, 4>& temperature, const std::array<double, 6>& sequence);
    // One event, in the file of its local day. Throws std::runtime_error
    // naming the file when it cannot be written; the file is then as before.
    void RecordEvent(const TEvent& event);
    // Removes the day files older than KeepDays before the clock's day.
    void RemoveOld();

    QString Folder() const { return FFolder; }
    // The file of a day with the extension ("Log", "Seq", "csv").
    QString PathOf(QDate day, const QString& extension) const;

private:
    class TDayFile;
    void BeginDay(const QDateTime& now);

    QString FFolder;
    int FKeepDays;
    const TProcessImage& FImage;
    TClock FClock;
    QLocale FLocale; // Swedish
    QDate FDay;
    std::unique_ptr<TDayFile> FLog;
    std::unique_ptr<TDayFile> FSeq;
    std::unique_ptr<TDayFile> FCsv;
    qsizetype FCsvRows = 0; // rows of the day's CSV: the next row's "Sekund"
    QDate FEventDay;
    std::unique_ptr<TDayFile> FEvents;
};
