#include "csvfile.h"

#include "logfile.h"
#include "numbertext.h"
#include "sampletimes.h"
#include "tchart.h"

#include <QStringList>

QChar CsvSeparator(const QLocale& locale) {
    return locale.decimalPoint() == QStringLiteral(",") ? u';' : u',';
}

QString CsvField(const QString& text, QChar separator) {
    if (!text.contains(separator) && !text.contains(u'"') && !text.contains(u'\r') &&
        !text.contains(u'\n'))
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QByteArray LogCsvText(const QList<TChartSeries*>& series, const TSampleTimes& times,
                      const QLocale& locale) {
    const QChar separator = CsvSeparator(locale);
    // Numbers in the log files' format, with a decimal point where the
    // locale's separator is not a comma.
    const QLocale numbers = separator == u';' ? locale : QLocale::c();
    QString text;
    const auto endRow = [&text] { text += QStringLiteral("\r\n"); };
    QStringList header{QStringLiteral("Tid"), QStringLiteral("Sekund")};
    for (const TChartSeries* one : series)
        header << CsvField(one->Title(), separator);
    text += header.join(separator);
    endRow();
    const int rows = LogRowCount(series);
    for (int i = 0; i < rows; ++i) {
        if (const std::optional<QDateTime> when = times.At(i))
            text += when->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        text += separator;
        text += QString::number(i);
        for (const TChartSeries* one : series) {
            text += separator;
            text += CsvField(FormatNumber(one->YValue(i), numbers), separator);
        }
        endRow();
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}
