#pragma once

#include <QByteArray>
#include <QChar>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>
#include <span>

class TLogSeries;
class TSampleTimes;

// A log as CSV for a spreadsheet: UTF-8 with a byte-order mark, CR LF after
// every row, fields quoted as RFC 4180 asks where they need it. The header
// row is "Tid", "Sekund" and the series titles; each further row is one
// sample: its local time ("yyyy-MM-dd HH:mm:ss", empty for a sample without
// one), its index, and the value of every series. Rows stop at the shortest
// series, as in a log file.
//
// A locale whose decimal separator is a comma gets ";" between fields and
// decimal commas; any other gets "," and decimal points.
QByteArray LogCsvText(const QList<TLogSeries*>& series, const TSampleTimes& times,
                      const QLocale& locale);

// The same in parts, for a file written a number of rows at a time: the
// byte-order mark and the header row, and one row with its line end.
QByteArray LogCsvHead(const QList<TLogSeries*>& series, const QLocale& locale);
void AppendLogCsvRow(QByteArray& out, const QList<TLogSeries*>& series, const TSampleTimes& times,
                     qsizetype index, const QLocale& locale);

// The same for any values: the head of a file with these series titles, and
// one row of values taken `when` (none: an empty time), with its index.
QByteArray CsvHead(const QStringList& titles, const QLocale& locale);
void AppendCsvRow(QByteArray& out, const std::optional<QDateTime>& when, qsizetype index,
                  std::span<const double> values, const QLocale& locale);

// The field separator for the locale: ";" where decimals take a comma, else ",".
QChar CsvSeparator(const QLocale& locale);

// A field as RFC 4180 writes it: in double quotes, inner quotes doubled,
// when it holds the separator, a quote, CR or LF; else as it is.
QString CsvField(const QString& text, QChar separator);
// A text (not a number) as a field: one that a spreadsheet would run as a
// formula, starting with '=', '+', '-', '@', a tab or CR, gets a leading
// apostrophe, so it is shown as the text it is.
QString CsvTextField(const QString& text, QChar separator);
