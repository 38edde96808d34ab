#pragma once

#include "eventhistory.h"
#include "seriesdata.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

// The bridge's day files of a span of dates read as one log: each day's
// "YYYY-MM-DD.csv" (the one of a day's files with the clock time of each
// row and both logs' series), in steps, so that a month can be read
// between a window's events.
//
// Sample k of the series is the second k after the first date's midnight,
// local time. A second without a row - the hours the bridge was stopped,
// the days without a file - holds no value (NaN): a chart draws a gap
// there, not a line across. The series end at the last row read.
//
// A row that cannot be read, or that is not later than the row before it,
// is left out and counted. The days' events ("YYYY-MM-DD.Evt", event lines
// as in a log file's head) are read with them, a day's file whole in a
// step; a line that is no event is left out. In the hour the clock is set back in autumn the
// times come twice: the second time is the hour after (LocalSecondAfter).
// The seconds since 1970 of a local clock time read after the second
// `last`: in the hour the clock is set back, a time not after `last` is its
// second coming, an hour later.
qint64 LocalSecondAfter(const QDateTime& local, qint64 last);

// One row of a day file: the second it was taken (since 1970) and the two
// logs' series, the temperature log's four, then the sequence log's six.
struct TDayRow {
    qint64 Second = 0;
    std::array<double, 10> Values{};
};

// The rows of day files, read in file order: the clock time by hand, with
// one time-zone conversion a day (a row at a time only on the days the
// clock changes), the numbers in the files' Swedish form.
class TDayRowReader {
public:
    // None for a line that is no row. `after` is the second of the row
    // before: in the hour the clock is set back, a time not after it is
    // its second coming (LocalSecondAfter).
    std::optional<TDayRow> Read(QByteArrayView line, qint64 after);

private:
    std::optional<qint64> SecondOf(QByteArrayView time, qint64 after);

    QDate FDay;
    // The day's midnight in seconds since 1970 when the day has no change
    // of the clock, else 0.
    qint64 FDayMidnight = 0;
};

class TArchiveReader {
public:
    static constexpr int kTemperatureSeries = 4;
    static constexpr int kSequenceSeries = 6;

    // Throws std::runtime_error when the folder does not exist or
    // `first` is after `last`.
    TArchiveReader(const QString& folder, QDate first, QDate last);

    // Reads on for about `bytes` of the files; throws std::runtime_error
    // naming a file that cannot be read.
    void Step(qint64 bytes);
    bool AtEnd() const {
        return FNextEvents >= FEventFiles.size() && FNext >= FFiles.size() && !FFile.isOpen();
    }
    // How far, by the bytes of the span's files.
    double Progress() const;

    // The days with rows found in the span, and the rows read from them.
    int Days() const { return int(FFiles.size()); }
    qint64 Rows() const { return FRows; }
    qint64 Skipped() const { return FSkipped; }
    // The time of sample 0: the first date's midnight.
    const QDateTime& Start() const { return FStart; }
    // The temperature log's four series and the sequence log's six.
    std::vector<TSeriesData>& Temperature() { return FTemperature; }
    std::vector<TSeriesData>& Sequence() { return FSequence; }
    // The span's events in time order, once read to the end.
    const QList<TEvent>& Events() const { return FEvents; }

private:
    void OpenNext();
    void Take(QByteArrayView line);
    void ReadNextEvents();

    QStringList FEventFiles;
    qsizetype FNextEvents = 0;
    QList<TEvent> FEvents;
    QStringList FFiles;
    qsizetype FNext = 0;
    QFile FFile;
    qint64 FTotalBytes = 0;
    qint64 FBytesDone = 0; // of the files before the open one
    QDateTime FStart;
    qint64 FStartSeconds = 0;
    qint64 FNextSecond = 0; // the index the next sample takes
    qint64 FRows = 0;
    qint64 FSkipped = 0;
    int FLineNumber = 0;
    TDayRowReader FRowReader;
    std::vector<TSeriesData> FTemperature;
    std::vector<TSeriesData> FSequence;
};
