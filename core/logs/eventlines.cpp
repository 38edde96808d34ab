/*
 * Reads and writes the '!' lines that a log file carries besides its samples: events, the screw
 * capacity and the runs of sample times. Event texts are escaped so that ';' stays a field
 * separator, and only ASCII, Latin-1's printable upper half and the code-page characters found by
 * UpperCodePageChars are kept as they are. EventHeaderLines writes the capacity, then the runs,
 * then the events; TakeEventLine accepts them in any order. EventsOfLog gathers the events and
 * runs that belong to a log's samples.
 */
#include "eventlines.h"

#include "ansitext.h"
#include "numbertext.h"
#include "sampletimes.h"
#include "writeevents.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kEventTag = QString::fromUtf8("!;Händelse;");
const QString kCapacityTag = QStringLiteral("!;Skruvkapacitet;");
const QString kTimesTag = QStringLiteral("!;Provtider;");
// Far beyond any log (a year of seconds is 31.5 million rows).
constexpr std::uint64_t kMostRows = 1'000'000'000;
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
constexpr qsizetype kTimeLength = 19;

// The characters of Windows-1252 above Latin-1's printable range that its
// bytes 0x80 to 0x9F stand for (the euro sign, the dashes, the quotes, ...).
const QString& UpperCodePageChars() {
    // Built once, on first use. Each byte is decoded alone and kept only if it yields one
    // character beyond Latin-1 that is not the replacement character.
    static const QString chars = [] {
        QString found;
        for (int byte = 0x80; byte <= 0x9F; ++byte) {
            const char b = char(byte);
            const QString decoded = FromAnsi(QByteArrayView(&b, 1));
            if (decoded.size() == 1 && decoded[0].unicode() > 0xFF &&
                decoded[0] != QChar::ReplacementCharacter)
                found += decoded;
        }
        return found;
    }();
    return chars;
}

// A local clock time "yyyy-MM-dd hh:mm:ss" read by hand: QDateTime's
// format parser costs tens of microseconds a line, and a month of the
// archive has thousands of events. Invalid for anything else.
QDateTime ParseClockTime(QStringView text) {
    // The positions are fixed, and the separators are checked before any digit is read.
    if (text.size() != kTimeLength || text[4] != u'-' || text[7] != u'-' || text[10] != u' ' ||
        text[13] != u':' || text[16] != u':')
        return {};
    int fields[6] = {};
    const qsizetype starts[6] = {0, 5, 8, 11, 14, 17};
    for (int k = 0; k < 6; ++k) {
        const std::optional<std::uint64_t> value =
            ParseDigits(text.sliced(starts[k], k == 0 ? 4 : 2), 10, 9999);
        if (!value)
            return {};
        fields[k] = int(*value);
    }
    const QDate date(fields[0], fields[1], fields[2]);
    const QTime time(fields[3], fields[4], fields[5]);
    // Range errors such as month 13, day 31 in a 30-day month or hour 24 fail here rather than in
    // ParseDigits.
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

bool WrittenAsItIs(QChar c) {
    const char16_t u = c.unicode();
    // ';' separates fields and '\' starts an escape, so both are always escaped.
    if (u == u';' || u == u'\\')
        return false;
    if (u >= 0x20 && u < 0x7F)
        return true;
    if (u >= 0xA0 && u <= 0xFF)
        return true;
    return u > 0xFF && UpperCodePageChars().contains(c);
}

} // namespace

QString EscapeEventText(QStringView text) {
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (WrittenAsItIs(c))
            escaped += c;
        else
            escaped += QStringLiteral("\\u") +
                       QStringLiteral("%1").arg(int(c.unicode()), 4, 16, QChar(u'0')).toUpper();
    }
    return escaped;
}

std::optional<QString> UnescapeEventText(QStringView text) {
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A raw ';' cannot appear in an escaped text, so finding one means the line is malformed.
        if (c == u';')
            return std::nullopt;
        if (c != u'\\') {
            plain += c;
            continue;
        }
        // The escape needs '\', 'u' and four more characters: with the backslash at i, i + 5 must
        // still be inside the text.
        if (i + 5 >= text.size() || text[i + 1] != u'u')
            return std::nullopt;
        const std::optional<std::uint64_t> code = ParseDigits(text.sliced(i + 2, 4), 16, 0xFFFF);
        if (!code)
            return std::nullopt;
        plain += QChar(char16_t(*code));
        // Skips the 'u' and the four digits; the loop's increment then steps past the last one.
        i += 5;
    }
    return plain;
}

QString EventLine(const TEvent& event) {
    QString text = event.Text;
    // The text is cut to kMaxEventText characters, counting the added final character; escaping
    // afterwards can make the written field longer.
    if (text.size() > kMaxEventText)
        text = text.first(kMaxEventText - 1) + QChar(0x2026);
    return kEventTag + event.Time.toLocalTime().toString(kTimeFormat) + u';' +
           EventTypeName(event.Type) + u';' + EscapeEventText(text);
}

std::optional<TEvent> ParseEventLine(QStringView line) {
    if (!line.startsWith(kEventTag))
        return std::nullopt;
    const QStringView rest = line.sliced(kEventTag.size());
    if (rest.size() < kTimeLength + 1 || rest[kTimeLength] != u';')
        return std::nullopt;
    const QDateTime time = ParseClockTime(rest.first(kTimeLength));
    if (!time.isValid())
        return std::nullopt;
    const QStringView afterTime = rest.sliced(kTimeLength + 1);
    const qsizetype typeEnd = afterTime.indexOf(u';');
    if (typeEnd < 0)
        return std::nullopt;
    const std::optional<TEventType> type = EventTypeNamed(afterTime.first(typeEnd));
    const std::optional<QString> text = UnescapeEventText(afterTime.sliced(typeEnd + 1));
    if (!type || !text)
        return std::nullopt;
    TEvent event;
    // The local clock kept with its offset from UTC: the same time, shown
    // the same, without a time-zone conversion each time it is compared.
    event.Time = time.toOffsetFromUtc(time.offsetFromUtc());
    event.Type = *type;
    event.Text = *text;
    // The flag is not stored in the line; it is derived again from a write event's text.
    event.ReplyDiffered = *type == TEventType::Skrivning && TellsReplyDiffered(*text);
    return event;
}

QString CapacityLine(double kgPerHour, const QLocale& locale) {
    return kCapacityTag + FormatNumber(kgPerHour, locale);
}

std::optional<double> ParseCapacityLine(QStringView line, const QLocale& locale) {
    if (!line.startsWith(kCapacityTag))
        return std::nullopt;
    const std::optional<double> value = ParseNumber(line.sliced(kCapacityTag.size()), locale);
    // NaN, infinite and negative capacities are rejected, as is any text that ParseNumber refuses.
    if (!value || !std::isfinite(*value) || *value < 0)
        return std::nullopt;
    return value;
}

QString SampleRunLine(const TSampleRun& run) {
    return kTimesTag + QString::number(run.First) + u';' + QString::number(run.Count) + u';' +
           run.Time.toLocalTime().toString(kTimeFormat);
}

std::optional<TSampleRun> ParseSampleRunLine(QStringView line) {
    if (!line.startsWith(kTimesTag))
        return std::nullopt;
    const QList<QStringView> fields = line.sliced(kTimesTag.size()).split(u';');
    if (fields.size() != 3 || fields[2].size() != kTimeLength)
        return std::nullopt;
    const std::optional<std::uint64_t> first = ParseDigits(fields[0], 10, kMostRows);
    const std::optional<std::uint64_t> count = ParseDigits(fields[1], 10, kMostRows);
    const QDateTime time = ParseClockTime(fields[2]);
    // A run of zero samples is refused, and bounding first + count keeps every index of the run
    // below kMostRows. Example: first 120 and count 60 cover rows 120 to 179.
    if (!first || !count || *count == 0 || *first + *count > kMostRows || !time.isValid())
        return std::nullopt;
    return TSampleRun{qsizetype(*first), qsizetype(*count), time};
}

QList<TSampleRun> SampleRuns(const TSampleTimes& times, qsizetype count) {
    QList<TSampleRun> runs;
    for (qsizetype i = 0; i < std::min(count, times.Count()); ++i) {
        const std::optional<QDateTime> time = times.At(i);
        if (!time)
            continue;
        if (!runs.isEmpty()) {
            TSampleRun& last = runs.last();
            // A sample extends the last run only if it follows it directly, both by index and by
            // exactly one second per row. Example: seconds :00, :01 and :02 at rows 0 to 2, none
            // at row 3 and :05 at row 4 give the runs {0, 3, :00} and {4, 1, :05}.
            if (last.First + last.Count == i && last.Time.addSecs(last.Count) == *time) {
                ++last.Count;
                continue;
            }
        }
        runs.append({i, 1, *time});
    }
    return runs;
}

void ApplySampleRuns(const QList<TSampleRun>& runs, qsizetype rows, TSampleTimes& times) {
    for (const TSampleRun& run : runs)
        for (qsizetype k = 0; k < run.Count && run.First + k < rows; ++k)
            times.Set(run.First + k, run.Time.addSecs(k));
}

QStringList EventHeaderLines(const TLogEvents& events, const QLocale& locale) {
    QStringList lines;
    if (events.ScrewCapacity)
        lines.append(CapacityLine(*events.ScrewCapacity, locale));
    // Runs are written only together with events, the same condition EventsOfLog applies when it
    // gathers them.
    if (!events.Events.isEmpty())
        for (const TSampleRun& run : events.Times)
            lines.append(SampleRunLine(run));
    for (const TEvent& event : events.Events)
        lines.append(EventLine(event));
    return lines;
}

bool TakeEventLine(QStringView line, TLogEvents& events, const QLocale& locale) {
    if (const std::optional<TEvent> event = ParseEventLine(line)) {
        events.Events.append(*event);
        return true;
    }
    if (const std::optional<double> capacity = ParseCapacityLine(line, locale)) {
        events.ScrewCapacity = capacity;
        return true;
    }
    if (const std::optional<TSampleRun> run = ParseSampleRunLine(line)) {
        events.Times.append(*run);
        return true;
    }
    return false;
}

TLogEvents ReadEventLines(const QStringList& lines, const QLocale& locale) {
    TLogEvents events;
    for (const QString& line : lines) {
        // Only lines that start with '!' are tried; unrecognized ones are skipped, since
        // TakeEventLine's result is not checked.
        if (line.startsWith(u'!'))
            TakeEventLine(line, events, locale);
    }
    return events;
}

TLogEvents EventsOfLog(const TEventHistory& history, const TSampleTimes& times, qsizetype count,
                       std::optional<double> screwCapacity) {
    TLogEvents events;
    events.ScrewCapacity = screwCapacity;
    std::optional<QDateTime> first;
    // The first and last samples with a time bound the log; without any timed sample there are no
    // events, only the capacity.
    for (qsizetype i = 0; i < count && !first; ++i)
        first = times.At(i);
    if (!first)
        return events;
    std::optional<QDateTime> last;
    for (qsizetype i = count - 1; i >= 0 && !last; --i)
        last = times.At(i);
    // Sample times are whole seconds: the last one's second belongs to the log.
    events.Events = history.Between(*first, last->addSecs(1));
    if (!events.Events.isEmpty())
        events.Times = SampleRuns(times, count);
    return events;
}
