#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

class TProcessImage;

// The line over a printed log chart: which log, when it was printed, and the
// controller's program version, "Glodrik – Temperatur/Matning – 2026-12-13
// 15:40:00 – Kolvo version 1.07" (the date and time as a log header writes
// them; "okänd" for a version never read). The version is the log file's
// when the log was read from one, else the controller's as last read.
QString ChartPrintHeader(const QString& logName, const TProcessImage& image, const QDateTime& now,
                         const QLocale& locale,
                         const std::optional<QString>& fileVersion = std::nullopt);
