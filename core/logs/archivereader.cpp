/*
 * Reads a span of day files into per-second series and one sorted event list. The constructor
 * lists each date's row and event files and sums their sizes. Each Step reads one event file
 * whole, or, once all of those are read, reads row lines up to a byte budget, going through the
 * row files in order. TDayRowReader turns a line into a second and ten numbers, and Take places
 * them by their index after the first midnight, with NaN for the seconds skipped.
 */
#include "archivereader.h"

#include "eventlines.h"
#include "logfile.h"
#include "numbertext.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

[[noreturn]] void Fail(const QString& message) {
    throw std::runtime_error(message.toStdString());
}

// The value of `count` digits at `at`, or -1.
int Digits(QByteArrayView text, qsizetype at, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char c = text[at + i];
        // The -1 needs no check by the caller: SecondOf passes it on to QDate or QTime, which then
        // report themselves invalid.
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The day files are written in Glodrik's Swedish setting: decimal commas.
const TNumberSigns& DayFileSigns() {
    static const TNumberSigns signs(QLocale(QLocale::Swedish, QLocale::Sweden));
    return signs;
}

} // namespace

// Checks the conversion's second and the seconds an hour either side, in rising order, for those
// that show `local`'s date and time. Example: with the clock set back from 03:00 to 02:00, 02:30
// matches S and S+3600; a `last` below S gives S, otherwise S+3600. If no match comes after
// `last`, the latest match is returned; if nothing matches at all, the conversion's own second is
// returned.
qint64 LocalSecondAfter(const QDateTime& local, qint64 last) {
    // The seconds that show this clock time: one, or two in the hour the
    // clock is set back (whichever of them the conversion gave).
    const qint64 epoch = local.toSecsSinceEpoch();
    qint64 chosen = epoch;
    for (const qint64 candidate : {epoch - 3600, epoch, epoch + 3600}) {
        const QDateTime at = QDateTime::fromSecsSinceEpoch(candidate);
        if (at.date() != local.date() || at.time() != local.time())
            continue;
        chosen = candidate;
        if (candidate > last)
            return candidate; // the first that comes after
    }
    return chosen;
}

TArchiveReader::TArchiveReader(const QString& folder, QDate first, QDate last)
    : FStart(first.startOfDay()), FStartSeconds(FStart.toSecsSinceEpoch()),
      FTemperature(kTemperatureSeries), FSequence(kSequenceSeries) {
    const QDir dir(folder);
    if (!dir.exists())
        Fail(QString::fromUtf8("Mappen %1 finns inte").arg(folder));
    if (!first.isValid() || !last.isValid() || first > last)
        Fail(QString::fromUtf8("Ogiltigt datumintervall"));
    for (QDate day = first; day <= last; day = day.addDays(1)) {
        const QString name = day.toString(Qt::ISODate);
        const QFileInfo rows(dir.filePath(name + QStringLiteral(".csv")));
        if (rows.isFile()) {
            FFiles << rows.filePath();
            FTotalBytes += rows.size();
        }
        // A day without rows may still have events: the line was lost all day.
        const QFileInfo events(dir.filePath(name + QStringLiteral(".Evt")));
        if (events.isFile()) {
            FEventFiles << events.filePath();
            FTotalBytes += events.size();
        }
    }
}

double TArchiveReader::Progress() const {
    if (FTotalBytes == 0)
        return 1.0;
    // Bytes of the finished files plus the position in the open one; 1.0 when no file was found.
    return double(FBytesDone + (FFile.isOpen() ? FFile.pos() : 0)) / double(FTotalBytes);
}

void TArchiveReader::OpenNext() {
    FFile.setFileName(FFiles[FNext++]);
    if (!FFile.open(QIODevice::ReadOnly))
        Fail(QString::fromUtf8("Kan inte läsa %1: %2").arg(FFile.fileName(), FFile.errorString()));
    FLineNumber = 0;
}

void TArchiveReader::ReadNextEvents() {
    const QString path = FEventFiles[FNextEvents++];
    const QFileInfo info(path);
    QStringList lines;
    try {
        lines = ReadLogFileLines(path);
    } catch (const std::runtime_error&) {
        Fail(QString::fromUtf8("Kan inte läsa %1").arg(path));
    }
    // In the hour the clock is set back the times come twice: an event not
    // after the one before it in the file is of the second hour.
    qint64 last = 0;
    for (const QString& line : lines) {
        std::optional<TEvent> event = ParseEventLine(line);
        if (!event)
            continue;
        const QDateTime local(event->Time.date(), event->Time.time());
        // Passing last - 1 keeps an event at the same second as the one before in the first hour;
        // only an earlier time moves an hour on.
        const qint64 second = LocalSecondAfter(local, last - 1);
        last = second;
        event->Time = QDateTime::fromSecsSinceEpoch(second).toOffsetFromUtc(
            QDateTime::fromSecsSinceEpoch(second).offsetFromUtc());
        FEvents.append(std::move(*event));
    }
    FBytesDone += info.size();
    // Sorted once, after the last file. The sort is stable, so events with equal times keep their
    // file order.
    if (FNextEvents == FEventFiles.size())
        std::stable_sort(FEvents.begin(), FEvents.end(),
                         [](const TEvent& a, const TEvent& b) { return a.Time < b.Time; });
}

void TArchiveReader::Step(qint64 bytes) {
    // The events first: the files are small, and a day's is read whole.
    if (FNextEvents < FEventFiles.size()) {
        // One event file per call, whatever `bytes` is; no row is read until all event files are
        // done.
        ReadNextEvents();
        return;
    }
    qint64 read = 0;
    while (read < bytes && !AtEnd()) {
        if (!FFile.isOpen()) {
            OpenNext();
            continue;
        }
        char line[4096];
        const qint64 length = FFile.readLine(line, sizeof line);
        if (length <= 0) {
            // A failed read at the end of the file is the normal end; only a failure before the
            // end is an error.
            if (FFile.error() != QFileDevice::NoError && !FFile.atEnd())
                Fail(QString::fromUtf8("Kan inte läsa %1").arg(FFile.fileName()));
            FBytesDone += FFile.size();
            FFile.close();
            continue;
        }
        read += length;
        if (++FLineNumber == 1)
            continue; // the titles
        Take(QByteArrayView(line, length).trimmed());
    }
}

// Fields are split on ';', and the loop runs through start == size, so a trailing ';' adds an
// empty field. Field 0 is the time, field 1 is passed over, and fields 2 to 11 fill Values. A
// failed field ends the loop, and only exactly 12 fields make a row.
std::optional<TDayRow> TDayRowReader::Read(QByteArrayView line, qint64 after) {
    // Tid;Sekund;the temperature log's four;the sequence log's six
    TDayRow row;
    qsizetype start = 0;
    int field = 0;
    bool ok = !line.isEmpty();
    while (ok && start <= line.size()) {
        qsizetype end = line.indexOf(';', start);
        if (end < 0)
            end = line.size();
        const QByteArrayView part = line.sliced(start, end - start);
        if (field == 0) {
            const std::optional<qint64> second = SecondOf(part, after);
            ok = second.has_value();
            row.Second = second.value_or(0);
        } else if (field >= 2 && field < 2 + int(row.Values.size())) {
            // The fields are ASCII: read as Latin-1 without a heap copy.
            char16_t wide[32];
            ok = part.size() <= qsizetype(std::size(wide));
            for (qsizetype i = 0; ok && i < part.size(); ++i)
                wide[i] = char16_t(uchar(part[i]));
            const std::optional<double> value =
                ok ? ParseNumber(QStringView(wide, part.size()), DayFileSigns()) : std::nullopt;
            ok = value.has_value();
            row.Values[size_t(field - 2)] = value.value_or(0);
        }
        ++field;
        start = end + 1;
    }
    if (!ok || field != 2 + int(row.Values.size()))
        return std::nullopt;
    return row;
}

std::optional<qint64> TDayRowReader::SecondOf(QByteArrayView time, qint64 after) {
    if (time.size() != 19 || time[4] != '-' || time[7] != '-' || time[10] != ' ' ||
        time[13] != ':' || time[16] != ':')
        return std::nullopt;
    const int year = Digits(time, 0, 4), month = Digits(time, 5, 2),
              dayOfMonth = Digits(time, 8, 2);
    const int hour = Digits(time, 11, 2), minute = Digits(time, 14, 2),
              second = Digits(time, 17, 2);
    const QDate day(year, month, dayOfMonth);
    const QTime clock(hour, minute, second);
    if (!day.isValid() || !clock.isValid())
        return std::nullopt;
    if (day != FDay) {
        // One time-zone conversion a day, unless the clock changes that day.
        FDay = day;
        const QDateTime midnight = day.startOfDay();
        const QDateTime next = day.addDays(1).startOfDay();
        // A day of exactly 86400 seconds has no clock change, so its midnight is kept. A shorter
        // or longer day stores 0, and each of its rows is converted on its own.
        FDayMidnight = midnight.secsTo(next) == 86400 ? midnight.toSecsSinceEpoch() : 0;
    }
    // Example: 13:05:09 on a plain day is midnight + 13*3600 + 5*60 + 9 = midnight + 47109.
    return FDayMidnight != 0 ? FDayMidnight + hour * 3600 + minute * 60 + second
                             : LocalSecondAfter(QDateTime(day, clock), after);
}

void TArchiveReader::Take(QByteArrayView line) {
    if (line.isEmpty())
        return;
    // `after` is the second of the previous sample, index FNextSecond - 1, so in the repeated
    // autumn hour a time not past it lands an hour later.
    const std::optional<TDayRow> row = FRowReader.Read(line, FStartSeconds + FNextSecond - 1);
    const qint64 index = row ? row->Second - FStartSeconds : -1;
    // Rows before the first midnight, or not after the last sample, are skipped and counted; index
    // is -1 when the row could not be read.
    if (!row || index < FNextSecond) {
        ++FSkipped;
        return;
    }
    const std::array<double, kTemperatureSeries + kSequenceSeries>& values = row->Values;
    // The seconds without a row before this one hold no value.
    for (; FNextSecond < index; ++FNextSecond) {
        for (TSeriesData& series : FTemperature)
            series.Append(qQNaN());
        for (TSeriesData& series : FSequence)
            series.Append(qQNaN());
    }
    for (int k = 0; k < kTemperatureSeries; ++k)
        FTemperature[size_t(k)].Append(values[size_t(k)]);
    for (int k = 0; k < kSequenceSeries; ++k)
        FSequence[size_t(k)].Append(values[size_t(kTemperatureSeries + k)]);
    ++FNextSecond;
    ++FRows;
}
