/*
 * Turns log series into CSV text: a header of titles after a UTF-8 byte-order mark, then one row
 * per sample with its time, its index and each series' value. The separator and the number format
 * follow the locale. Where the decimal mark is a comma, the separator is ';' and numbers keep the
 * locale. Otherwise it is ',' and numbers use the C locale, so a decimal mark never splits a
 * field.
 */
#include "csvfile.h"

#include "logfile.h"
#include "logseries.h"
#include "numbertext.h"
#include "sampletimes.h"

#include <QStringList>

QChar CsvSeparator(const QLocale& locale) {
    // A locale with a decimal comma gives ';', and one with a decimal point gives ','.
    return locale.decimalPoint() == QStringLiteral(",") ? u';' : u',';
}

QString CsvField(const QString& text, QChar separator) {
    // A field is quoted only when it holds the separator, a quote or a line break. Inner quotes
    // are doubled, so a"b becomes "a""b".
    if (!text.contains(separator) && !text.contains(u'"') && !text.contains(u'\r') &&
        !text.contains(u'\n'))
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

namespace {

// Numbers in the log files' format, with a decimal point where the locale's
// separator is not a comma.
QLocale NumberLocale(const QLocale& locale) {
    return CsvSeparator(locale) == u';' ? locale : QLocale::c();
}

} // namespace

QByteArray LogCsvHead(const QList<TLogSeries*>& series, const QLocale& locale) {
    const QChar separator = CsvSeparator(locale);
    QStringList header{QStringLiteral("Tid"), QStringLiteral("Sekund")};
    for (const TLogSeries* one : series)
        header << CsvField(one->Title(), separator);
    // The byte-order mark marks the text as UTF-8, and each line ends in CR LF.
    return QByteArray("\xEF\xBB\xBF") + header.join(separator).toUtf8() + "\r\n";
}

void AppendLogCsvRow(QByteArray& out, const QList<TLogSeries*>& series, const TSampleTimes& times,
                     qsizetype index, const QLocale& locale) {
    const QChar separator = CsvSeparator(locale);
    const QLocale numbers = NumberLocale(locale);
    QString text;
    // A sample without a time leaves the first field empty, but the separator still follows it.
    if (const std::optional<QDateTime> when = times.At(index))
        text += when->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    text += separator;
    text += QString::number(index);
    for (const TLogSeries* one : series) {
        text += separator;
        // Numbers also pass through CsvField, in case the formatted text holds the separator.
        text += CsvField(FormatNumber(one->YValue(int(index)), numbers), separator);
    }
    text += QStringLiteral("\r\n");
    out += text.toUtf8();
}

QByteArray LogCsvText(const QList<TLogSeries*>& series, const TSampleTimes& times,
                      const QLocale& locale) {
    QByteArray text = LogCsvHead(series, locale);
    const int rows = LogRowCount(series);
    for (int i = 0; i < rows; ++i)
        AppendLogCsvRow(text, series, times, i, locale);
    return text;
}
