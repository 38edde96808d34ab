#pragma once

#include "csvfile.h"
#include "eventlines.h"
#include "logfile.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLocale>

// `days` day files from `first` on in `folder`, as glodrik-bridge writes
// them: a row every second of the day, both logs' series and the clock
// time, and the day's events: a burner's start, flame and stop every
// quarter of an hour (288 a day, a busy day's). Returns their bytes, or -1
// when one cannot be written.
constexpr int kDayFileEvents = 288;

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
        QStringList events;
        for (int s = 0; s < 86400; s += 900)
            for (const auto& [offset, text] :
                 {std::pair{0, QString::fromUtf8("Start påbörjad")},
                  std::pair{40, QString::fromUtf8("Låga efter 40 s")},
                  std::pair{600, QString::fromUtf8("Brännaren stoppad")}})
                events << EventLine({midnight.addSecs(s + offset), TEventType::Brannare, text});
        const QString eventPath =
            QDir(folder).filePath(day.toString(Qt::ISODate) + QStringLiteral(".Evt"));
        const QByteArray eventText = LogFileText(events);
        QFile eventFile(eventPath);
        if (!eventFile.open(QIODevice::WriteOnly) || eventFile.write(eventText) != eventText.size())
            return -1;
        bytes += eventText.size();
    }
    return bytes;
}
