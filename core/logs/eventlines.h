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
//   !;Provtider;<first row>;<rows>;<yyyy-MM-dd hh:mm:ss>
//
// The last kind places the events back on the log's samples when the file
// is read: the rows from <first row> (0 for the first data row) on, <rows>
// of them, were taken a second apart from the time given. A log with events
// carries one such line per stretch of evenly timed samples; a log without
// events carries none, so its file is as it always was.
//
// The time is local, to the second. In the text every ';', '\', control
// character and character that Windows-1252 lacks (such as '→') is written
// as "\u" and four hexadecimal digits of its UTF-16 code: the line stays one
// line of the file, of five fields, and reads back as it was. A text is cut
// to kMaxEventText characters, so no line comes near a reader's limit. The
// capacity is a number in the file's locale, as the data rows are. A write's
// flag "reply differed" is read back from its text.

constexpr qsizetype kMaxEventText = 2000;

// Samples taken a second apart: First, First + 1, ... at Time, Time + 1 s, ...
struct TSampleRun {
    qsizetype First = 0;
    qsizetype Count = 0;
    QDateTime Time; // local, whole seconds

    bool operator==(const TSampleRun& other) const = default;
};

struct TLogEvents {
    QList<TEvent> Events;
    std::optional<double> ScrewCapacity; // kg/h
    QList<TSampleRun> Times;             // of the rows, where they were timed
};

// The timed samples among the first `count`, as runs a second apart, in
// order; untimed samples are in none.
QList<TSampleRun> SampleRuns(const TSampleTimes& times, qsizetype count);
// Gives the samples of a log read from a file (of `rows` rows) the times the
// runs hold; rows beyond the log are left out.
void ApplySampleRuns(const QList<TSampleRun>& runs, qsizetype rows, TSampleTimes& times);

QString SampleRunLine(const TSampleRun& run);
// None for any line that is not a well-formed line of sample times.
std::optional<TSampleRun> ParseSampleRunLine(QStringView line);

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
// snapshot): the capacity if there is one, the sample times if there are
// events, then one line per event. None for no events and no capacity, so a
// file saved without events is unchanged.
QStringList EventHeaderLines(const TLogEvents& events, const QLocale& locale);

// Takes a header line into `events` if it is an event or capacity line;
// false for any other line, malformed ones included.
bool TakeEventLine(QStringView line, TLogEvents& events, const QLocale& locale);
// The events and capacity among the lines of a file.
TLogEvents ReadEventLines(const QStringList& lines, const QLocale& locale);

// The events of a log's time span: from its first to its last timed sample
// of the first `count`, both seconds whole, with the samples' times when
// there are events. None for a log without a timed sample.
TLogEvents EventsOfLog(const TEventHistory& history, const TSampleTimes& times, qsizetype count,
                       std::optional<double> screwCapacity);
