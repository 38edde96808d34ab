#pragma once

#include "eventhistory.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

class TSampleTimes;

// Events in a log file, as header lines that every reader skips:
//
//   !;Händelse;<yyyy-MM-dd hh:mm:ss>;<type>;<text>
//   !;Skruvkapacitet;<kg/h>
//
// The time is local, to the second. In the text every ';', '\', control
// character and character that Windows-1252 lacks (such as '→') is written
// as "\u" and four hexadecimal digits of its UTF-16 code: the line stays one
// line of the file, of five fields, and reads back as it was. A text is cut
// to kMaxEventText characters, so no line comes near a reader's limit. The
// capacity is a number in the file's locale, as the data rows are. A write's
// flag "reply differed" is read back from its text.

constexpr qsizetype kMaxEventText = 2000;

struct TLogEvents {
    QList<TEvent> Events;
    std::optional<double> ScrewCapacity; // kg/h
};

QString EscapeEventText(QStringView text);
// None for a text with a bare ';' or a '\' that does not begin "\u" and
// four hexadecimal digits.
std::optional<QString> UnescapeEventText(QStringView text);

QString EventLine(const TEvent& event);
// None for any line that is not a well-formed event line.
std::optional<TEvent> ParseEventLine(QStringView line);

QString CapacityLine(double kgPerHour, const QLocale& locale);
// None for any line that is not a well-formed capacity line of a number >= 0.
std::optional<double> ParseCapacityLine(QStringView line, const QLocale& locale);

// The lines to append to a log's header lines (after the parameter
// snapshot): the capacity if there is one, then one line per event. None for
// no events and no capacity, so a file saved without events is unchanged.
QStringList EventHeaderLines(const TLogEvents& events, const QLocale& locale);

// Takes a header line into `events` if it is an event or capacity line;
// false for any other line, malformed ones included.
bool TakeEventLine(QStringView line, TLogEvents& events, const QLocale& locale);
// The events and capacity among the lines of a file.
TLogEvents ReadEventLines(const QStringList& lines, const QLocale& locale);

// The events of a log's time span: from its first to its last timed sample
// of the first `count`, both seconds whole. None for a log without a timed
// sample (read from a file).
TLogEvents EventsOfLog(const TEventHistory& history, const TSampleTimes& times, qsizetype count,
                       std::optional<double> screwCapacity);
