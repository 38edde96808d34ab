#include "logfile.h"

#include "ansitext.h"
#include "logseries.h"
#include "numbertext.h"
#include "parameterkeys.h"
#include "safefile.h"
#include "tprocessimage.h"

#include <QFile>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace {

constexpr const char* kTempLogTitles[] = {"Temp", "Matning", "Integrator", "FotoCell.Intens"};
constexpr const char* kStateLogTitles[] = {
    "Termostat", "Skruv", "FotoCell", "Rotor", "Spj\xc3\xa4ll", "Fl\xc3\xa4kt",
};

constexpr qsizetype kMaxFields = 10;

[[noreturn]] void Fail(const QString& message) {
    throw std::runtime_error(message.toStdString());
}

// A time format without its time-zone field ("t" and longer runs outside
// quotes), and without the blank or the brackets that only set it apart:
// "HH:mm:ss t" -> "HH:mm:ss", "t HH:mm:ss" -> "HH:mm:ss",
// "H:mm:ss (t)" -> "H:mm:ss".
QString WithoutTimeZone(const QString& format) {
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != u't') {
            result += c;
            continue;
        }
        while (i + 1 < format.size() && format[i + 1] == u't')
            ++i;
        if (result.endsWith(u'(') && i + 1 < format.size() && format[i + 1] == u')') {
            result.chop(1);
            ++i;
        }
        while (!result.isEmpty() && result.back().isSpace())
            result.chop(1);
        if (result.isEmpty()) {
            while (i + 1 < format.size() && format[i + 1].isSpace())
                ++i;
        }
    }
    return result;
}

QString SnapshotValue(const TZuIO& point, ParameterForm form, const QLocale& locale) {
    if (form == ParameterForm::Scaled)
        return FormatNumber(double(point.Value()) * point.Scale, locale);
    return QString::number(point.Value());
}

// A bad field is quoted, but not beyond this many characters.
constexpr qsizetype kMaxQuoted = 60;

double FieldValue(QStringView field, const TNumberSigns& signs) {
    const std::optional<double> value = ParseNumber(field, signs);
    if (!value) {
        const QString quoted = field.size() <= kMaxQuoted
                                   ? field.toString()
                                   : field.first(kMaxQuoted - 1).toString() + QChar(0x2026);
        Fail(QStringLiteral("'%1' is not a valid floating point value").arg(quoted));
    }
    return *value;
}

} // namespace

QStringList LogLayout::Titles() const {
    QStringList titles;
    for (const char* title : SeriesTitles)
        titles << QString::fromUtf8(title);
    return titles;
}

const LogLayout kTempLogLayout{kTempLogTitles, true};
const LogLayout kStateLogLayout{kStateLogTitles, false};

const QString& LogVersionTag() {
    static const QString tag = QStringLiteral("!;Kolvo Version:");
    return tag;
}

QString LogDateTime(const QDateTime& now, const QLocale& locale) {
    return locale.toString(now.date(), locale.dateFormat(QLocale::ShortFormat)) + u' ' +
           locale.toString(now.time(), WithoutTimeZone(locale.timeFormat(QLocale::LongFormat)));
}

QStringList LoggHeaderLines(const TProcessImage& image, const QString& Prefix, const QDateTime& now,
                            const QLocale& locale) {
    const TZuIO* version = image.Point(QStringLiteral("Version"));
    if (!version)
        throw std::logic_error("No point Version");
    QStringList lines;
    lines.append(Prefix + QStringLiteral(";Datum:") + LogDateTime(now, locale));
    lines.append(Prefix + QStringLiteral(";Kolvo Version:") + version->TextValue);
    lines.append(Prefix + QStringLiteral("[Parametrar]"));
    for (const ParameterKey& key : ParameterKeys()) {
        lines.append(Prefix + QLatin1String(key.Key) + QStringLiteral(" = ") +
                     SnapshotValue(ParameterPoint(image, key), key.Form, locale));
    }
    return lines;
}

QString LogDataRow(std::span<const double> values, const QLocale& locale) {
    QStringList fields;
    fields.reserve(qsizetype(values.size()));
    for (const double value : values)
        fields.append(FormatNumber(value, locale));
    return fields.join(u';');
}

QString LogDataRow(const QList<TLogSeries*>& series, int index, const QLocale& locale) {
    QList<double> values;
    values.reserve(series.size());
    for (const TLogSeries* s : series)
        values.append(s->YValue(index));
    return LogDataRow(values, locale);
}

void AppendLogRow(QByteArray& out, const QList<TLogSeries*>& series, qsizetype index,
                  const QLocale& locale) {
    out += ToAnsiLine(LogDataRow(series, int(index), locale));
    out += "\r\n";
}

int LogRowCount(const QList<TLogSeries*>& series) {
    if (series.isEmpty())
        return 0;
    return (*std::min_element(series.begin(), series.end(),
                              [](auto* a, auto* b) { return a->Count() < b->Count(); }))
        ->Count();
}

QStringList LogDataRows(const QList<TLogSeries*>& series, const QLocale& locale) {
    QStringList rows;
    const int count = LogRowCount(series);
    rows.reserve(count);
    for (int i = 0; i < count; ++i)
        rows.append(LogDataRow(series, i, locale));
    return rows;
}

QStringList LogFileLines(const QStringList& headerLines, const QStringList& memoLines,
                         const QList<TLogSeries*>& series, const QLocale& locale) {
    QStringList lines = headerLines;
    for (const QString& memo : memoLines)
        lines.append(u'#' + memo);
    lines.append(LogDataRows(series, locale));
    return lines;
}

QByteArray LogFileText(const QStringList& lines) {
    QByteArray text;
    for (const QString& line : lines) {
        text += ToAnsiLine(line);
        text += "\r\n";
    }
    return text;
}

void SaveLogFile(const QString& path, const QStringList& lines) {
    SaveWholeFile(path, LogFileText(lines));
}

QStringList SplitLogLines(QByteArrayView bytes) {
    // The mark of a UTF-8 text, which some editors put first, is no part of
    // the first line.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    const qsizetype zero = bytes.indexOf('\0');
    const QString text = FromAnsi(zero < 0 ? bytes : bytes.first(zero));
    QStringList lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        lines.append(text.sliced(start, end - start));
        if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() &&
            text[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

QStringList ReadLogFileLines(const QString& path) {
    return SplitLogLines(ReadWholeFile(path, std::numeric_limits<int>::max(),
                                       QStringLiteral("Cannot open file %1").arg(path)));
}

QStringList SplitLogFields(QStringView line) {
    QStringList fields;
    qsizetype start = 0;
    while (start < line.size() && fields.size() < kMaxFields) {
        qsizetype end = line.indexOf(u';', start);
        if (end < 0)
            end = line.size();
        fields.append(line.sliced(start, end - start).toString());
        start = end + 1;
    }
    return fields;
}

void InterpretLogLine(QStringView Line, const LogLayout& layout, const TAppendValue& append,
                      const TAddMemoLine& addMemoLine, const TNumberSigns& signs) {
    if (Line.startsWith(u'!'))
        return;
    if (Line.startsWith(u'#')) {
        addMemoLine(Line.sliced(1).toString());
        return;
    }
    // The fields as SplitLogFields finds them, converted and appended one by
    // one as they come.
    const qsizetype seriesCount = layout.SeriesCount();
    qsizetype k = 0;
    qsizetype start = 0;
    while (start < Line.size() && k < kMaxFields) {
        qsizetype end = Line.indexOf(u';', start);
        if (end < 0)
            end = Line.size();
        if (k < seriesCount)
            append(k, FieldValue(Line.sliced(start, end - start), signs));
        ++k;
        start = end + 1;
    }
    if (k < seriesCount && layout.LastZeroWhenMissing)
        append(seriesCount - 1, 0.0);
}

void ReadLogLine(const QString& Line, const LogLayout& layout, const QList<TLogSeries*>& series,
                 const TAddMemoLine& addMemoLine, const QLocale& locale) {
    if (series.size() != layout.SeriesCount())
        throw std::logic_error("ReadLogLine: the series do not match the layout");
    InterpretLogLine(
        Line, layout, [&series](qsizetype k, double value) { series[k]->AddY(value); }, addMemoLine,
        TNumberSigns(locale));
}

void ReadTempLoggLine(const QString& Line, const QList<TLogSeries*>& series,
                      const TAddMemoLine& addMemoLine, const QLocale& locale) {
    ReadLogLine(Line, kTempLogLayout, series, addMemoLine, locale);
}

void ReadStateLoggLine(const QString& Line, const QList<TLogSeries*>& series,
                       const TAddMemoLine& addMemoLine, const QLocale& locale) {
    ReadLogLine(Line, kStateLogLayout, series, addMemoLine, locale);
}
