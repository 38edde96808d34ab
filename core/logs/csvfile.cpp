/*
 * Writes logs and arbitrary value series as spreadsheet CSV. CsvSeparator picks the field
 * separator from the locale, and each row builder asks it again, so the header and the rows agree.
 * Texts pass through CsvTextField; numbers pass through CsvField after FormatNumber, in the locale
 * NumberLocale gives. LogCsvText is LogCsvHead followed by AppendLogCsvRow for each row, and those
 * two wrap CsvHead and AppendCsvRow with the series' titles and values.
 */
#include "csvfile.h"

#include "logfile.h"
#include "logseries.h"
#include "numbertext.h"
#include "sampletimes.h"

#include <QStringList>

QChar CsvSeparator(const QLocale& locale) {
    // The decimal point is compared as a string, since decimalPoint returns one. A locale whose
    // decimal is "," gets ';', so a decimal comma never splits a field.
    return locale.decimalPoint() == QStringLiteral(",") ? u';' : u',';
}

QString CsvField(const QString& text, QChar separator) {
    if (!text.contains(separator) && !text.contains(u'"') && !text.contains(u'\r') &&
        !text.contains(u'\n'))
        return text;
    // Only quotes are doubled inside; separators and line ends stay as they are, protected by the
    // surrounding quotes.
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString CsvTextField(const QString& text, QChar separator) {
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    // The apostrophe is added before quoting, so a title "-5" becomes '-5, and a quote inside it
    // is still doubled.
    if (!text.isEmpty() && formulaStarts.contains(text.front()))
        return CsvField(u'\'' + text, separator);
    return CsvField(text, separator);
}

namespace {

// Numbers in the log files' format, with a decimal point where the locale's
// separator is not a comma.
QLocale NumberLocale(const QLocale& locale) {
    // With ',' between fields, the C locale keeps numbers in decimal points, so the decimal
    // separator never equals the field separator.
    return CsvSeparator(locale) == u';' ? locale : QLocale::c();
}

} // namespace

QByteArray CsvHead(const QStringList& titles, const QLocale& locale) {
    const QChar separator = CsvSeparator(locale);
    QStringList header{QStringLiteral("Tid"), QStringLiteral("Sekund")};
    for (const QString& title : titles)
        header << CsvTextField(title, separator);
    return QByteArray("\xEF\xBB\xBF") + header.join(separator).toUtf8() + "\r\n";
}

QByteArray LogCsvHead(const QList<TLogSeries*>& series, const QLocale& locale) {
    QStringList titles;
    for (const TLogSeries* one : series)
        titles << one->Title();
    return CsvHead(titles, locale);
}

void AppendCsvRow(QByteArray& out, const std::optional<QDateTime>& when, qsizetype index,
                  std::span<const double> values, const QLocale& locale) {
    const QChar separator = CsvSeparator(locale);
    const QLocale numbers = NumberLocale(locale);
    QString text;
    // Without a time the field stays empty, but its separator is still written, which keeps the
    // columns aligned.
    if (when)
        text += when->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    text += separator;
    text += QString::number(index);
    for (const double value : values) {
        text += separator;
        text += CsvField(FormatNumber(value, numbers), separator);
    }
    text += QStringLiteral("\r\n");
    out += text.toUtf8();
}

void AppendLogCsvRow(QByteArray& out, const QList<TLogSeries*>& series, const TSampleTimes& times,
                     qsizetype index, const QLocale& locale) {
    QList<double> values;
    values.reserve(series.size());
    for (const TLogSeries* one : series)
        values.append(one->YValue(int(index)));
    AppendCsvRow(out, times.At(index), index, values, locale);
}

QByteArray LogCsvText(const QList<TLogSeries*>& series, const TSampleTimes& times,
                      const QLocale& locale) {
    QByteArray text = LogCsvHead(series, locale);
    const int rows = LogRowCount(series);
    for (int i = 0; i < rows; ++i)
        AppendLogCsvRow(text, series, times, i, locale);
    return text;
}
