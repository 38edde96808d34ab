/*
 * Writes events as CSV with the log export's separator rule and byte-order mark. Every field, the
 * time included, goes through CsvTextField, so an event text that starts like a formula is shown
 * as text.
 */
#include "eventcsv.h"

#include "csvfile.h"

QByteArray EventCsvText(const QList<TEvent>& events, const QLocale& locale) {
    const QChar separator = CsvSeparator(locale);
    const auto row = [separator](const QStringList& fields) {
        QStringList quoted;
        for (const QString& field : fields)
            quoted << CsvTextField(field, separator);
        return (quoted.join(separator) + QStringLiteral("\r\n")).toUtf8();
    };
    QByteArray out("\xEF\xBB\xBF");
    out += row({QStringLiteral("Tid"), QStringLiteral("Typ"), QString::fromUtf8("Händelse")});
    for (const TEvent& event : events)
        out += row({event.Time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                    EventTypeName(event.Type), event.Text});
    return out;
}
