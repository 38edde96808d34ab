/*
 * Builds the line over a printed chart from the log's name, the print time and a program version,
 * taking the log file's version before the controller's.
 */
#include "printheader.h"

#include "logfile.h"
#include "tprocessimage.h"
#include "tzuio.h"

QString ChartPrintHeader(const QString& logName, const TProcessImage& image, const QDateTime& now,
                         const QLocale& locale, const std::optional<QString>& fileVersion) {
    const TZuIO* point = image.Point(QStringLiteral("Version"));
    // A version that is blank after trimming prints as unknown.
    const QString version =
        fileVersion ? fileVersion->trimmed() : point ? point->TextValue.trimmed() : QString();
    return QString::fromUtf8("Glodrik – %1 – %2 – Kolvo version %3")
        .arg(logName, LogDateTime(now, locale),
             version.isEmpty() ? QString::fromUtf8("okänd") : version);
}
