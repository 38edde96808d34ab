#pragma once

#include "csvfile.h"
#include "logfile.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLocale>

// `days` day files from `first` on in `folder`, as glodrik-bridge writes
// them: a row every second of the day, both logs' series and the clock
// time. Returns their bytes, or -1 when one cannot be written.
inline qint64 WriteDayFiles(const QString& folder, QDate first, int days) {
    const QLocale swedish(QLocale::Swedish, QLocale::Sweden);
    QStringList titles;
    for (const LogLayout* layout : {&kTempLogLayout, &kStateLogLayout})
        titles << layout->Titles();
    qint64 bytes = 0;
    for (int d = 0; d < days; ++d) {
        const QDate day = first.addDays(d);
        QFile file(QDir(folder).filePath(day.toString(Qt::ISODate) + QStringLiteral(".csv")));
        if (!file.open(QIODevice::WriteOnly))
            return -1;
        QByteArray text = CsvHead(titles, swedish);
        const QDateTime midnight = day.startOfDay();
        for (int s = 0; s < 86400; ++s) {
            const double temperature = 550 + (s % 600) * 0.5;
            AppendCsvRow(text, midnight.addSecs(s), s,
                         std::array<double, 10>{temperature, 40, double(s % 2400 - 1200), 87, 1,
                                                double(s / 30 % 2), 1, 1, 0, 1},
                         swedish);
            if (text.size() > (1 << 20)) {
                file.write(text);
                text.clear();
            }
        }
        file.write(text);
        bytes += file.size();
    }
    return bytes;
}
