#include "tst_archivereader.h"

#include "archivereader.h"
#include "csvfile.h"
#include "eventlines.h"
#include "logfile.h"
#include "safefile.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <ctime>
#include <stdexcept>

namespace {

struct TRow {
    QDateTime When;
    double Temperature;
    double Screw;
};

// A day file as the bridge writes it, with these rows and, if given, a
// line that is no row after them.
void WriteDay(const QString& folder, QDate day, const QList<TRow>& rows,
              const QByteArray& bad = {}) {
    const QLocale swedish(QLocale::Swedish, QLocale::Sweden);
    QStringList titles;
    for (const LogLayout* layout : {&kTempLogLayout, &kStateLogLayout})
        titles << layout->Titles();
    QByteArray text = CsvHead(titles, swedish);
    qsizetype index = 0;
    for (const TRow& row : rows)
        AppendCsvRow(
            text, row.When, index++,
            std::array<double, 10>{row.Temperature, 40.5, -12, 87, 1, row.Screw, 1, 1, 0, 1},
            swedish);
    text += bad;
    SaveWholeFile(folder + u'/' + day.toString(Qt::ISODate) + QStringLiteral(".csv"), text);
}

// A day's event file as the bridge writes it: these event lines, then
// `bad` as a line.
void WriteEvents(const QString& folder, QDate day, const QList<TEvent>& events,
                 const QString& bad = {}) {
    QStringList lines;
    for (const TEvent& event : events)
        lines << EventLine(event);
    if (!bad.isEmpty())
        lines << bad;
    SaveWholeFile(folder + u'/' + day.toString(Qt::ISODate) + QStringLiteral(".Evt"),
                  LogFileText(lines));
}

TEvent Event(const QDateTime& time, TEventType type, const QString& text) {
    TEvent event;
    event.Time = time;
    event.Type = type;
    event.Text = text;
    return event;
}

void ReadAll(TArchiveReader& reader) {
    while (!reader.AtEnd())
        reader.Step(1000); // small steps: a row may not end a step
}

} // namespace

void TestArchiveReader::aSpanWithGapsReadsAsSeconds() {
    QTemporaryDir folder;
    const QDate first(2026, 11, 2);
    // Day 1: from 06:00 two minutes, an hour stopped, two minutes more.
    QList<TRow> rows;
    for (int s = 0; s < 120; ++s)
        rows.append({QDateTime(first, QTime(6, 0).addSecs(s)), 60.25 + s % 4, double(s % 2)});
    for (int s = 0; s < 120; ++s)
        rows.append({QDateTime(first, QTime(7, 2).addSecs(s)), 70.5, 0});
    WriteDay(folder.path(), first, rows, "2026-11-02 08:00:00;240;inte;en;rad\r\n");
    // Day 2 is missing; day 3 has a minute from midnight.
    QList<TRow> third;
    for (int s = 0; s < 60; ++s)
        third.append({QDateTime(first.addDays(2), QTime(0, 0).addSecs(s)), 50, 1});
    WriteDay(folder.path(), first.addDays(2), third);
    // Outside the span: not read.
    WriteDay(folder.path(), first.addDays(3), third);

    TArchiveReader reader(folder.path(), first, first.addDays(2));
    QCOMPARE(reader.Days(), 2);
    ReadAll(reader);
    QCOMPARE(reader.Progress(), 1.0);
    QCOMPARE(reader.Rows(), 300);
    QCOMPARE(reader.Skipped(), 1);
    QCOMPARE(reader.Start(), QDateTime(first, QTime(0, 0)));
    // Sample k is second k from the first midnight, up to the last row.
    const qint64 last = QDateTime(first, QTime(0, 0)).secsTo(third.constLast().When);
    const TSeriesData& temperature = reader.Temperature()[0];
    const TSeriesData& screw = reader.Sequence()[1];
    QCOMPARE(temperature.Count(), last + 1);
    QCOMPARE(screw.Count(), last + 1);
    for (const auto& [at, value] : std::initializer_list<std::pair<qint64, double>>{
             {6 * 3600, 60.25}, {6 * 3600 + 119, 63.25}, {7 * 3600 + 120, 70.5}, {last, 50}})
        QCOMPARE(temperature.Y(at), value);
    QCOMPARE(screw.Y(6 * 3600 + 1), 1.0);
    QCOMPARE(reader.Temperature()[1].Y(6 * 3600), 40.5);
    // The night before, the hour stopped and the missing day hold nothing.
    for (const qint64 at : {qint64(0), qint64(6 * 3600 - 1), qint64(6 * 3600 + 120),
                            qint64(7 * 3600 + 119), qint64(86400 + 43200), last - 60})
        QVERIFY2(std::isnan(temperature.Y(at)) && std::isnan(screw.Y(at)),
                 qPrintable(QString::number(at)));
    // The missing day's extremes are missing; the span's are the rows'.
    const auto [low, high] = temperature.Range(86400, 2 * 86400 - 1);
    QVERIFY(std::isnan(low) && std::isnan(high));
    QCOMPARE(temperature.Range(0, last), std::make_pair(50.0, 70.5));
}

// In autumn the clock goes back from 03:00 to 02:00: the hour's times come
// twice in the file, the second time an hour later. The day has 25 hours.
void TestArchiveReader::aDayWithTheClockSetBack() {
    // Central European time as a rule, without the zone files.
    const QByteArray zone = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    tzset();
    const auto restore = qScopeGuard([&] {
        if (hadZone)
            qputenv("TZ", zone);
        else
            qunsetenv("TZ");
        tzset();
    });
    QTemporaryDir folder;
    const QDate day(2026, 10, 25);
    QList<TRow> rows;
    for (const QTime time :
         {QTime(1, 59, 59), QTime(2, 0), QTime(2, 0, 1), QTime(2, 0), QTime(3, 0)})
        rows.append({QDateTime(day, time), 55, 0});
    WriteDay(folder.path(), day, rows);
    // The events of that night: 02:10 after 02:30 in the file is the second 02:10.
    QList<TEvent> events;
    for (const QTime time : {QTime(1, 59, 59), QTime(2, 30), QTime(2, 10), QTime(3, 0)})
        events << Event(QDateTime(day, time), TEventType::Brannare, QStringLiteral("Start"));
    WriteEvents(folder.path(), day, events);
    TArchiveReader reader(folder.path(), day, day);
    ReadAll(reader);
    QList<qint64> seconds;
    for (const TEvent& event : reader.Events())
        seconds << reader.Start().secsTo(event.Time);
    QCOMPARE(seconds, (QList<qint64>{7199, 9000, 3 * 3600 + 600, 4 * 3600}));
    QCOMPARE(reader.Rows(), 5);
    QCOMPARE(reader.Skipped(), 0);
    // 03:00 is four hours after midnight that day; the second 02:00 three.
    const TSeriesData& temperature = reader.Temperature()[0];
    QCOMPARE(temperature.Count(), 4 * 3600 + 1);
    QCOMPARE(temperature.Y(3 * 3600), 55.0);
    QVERIFY(std::isnan(temperature.Y(3 * 3600 - 1)));
}

// Each day's events come with the span, whether the day has rows or not
// (a day the line was lost), in time order whatever order the files hold
// them in; a line that is no event is left out.
void TestArchiveReader::theSpansEventsInTimeOrder() {
    QTemporaryDir folder;
    const QDate first(2026, 11, 2);
    WriteDay(folder.path(), first, {{QDateTime(first, QTime(6, 0)), 60, 1}});
    const TEvent start = Event(QDateTime(first, QTime(6, 0)), TEventType::Brannare,
                               QString::fromUtf8("Start; tändning → flamma"));
    const TEvent written = Event(QDateTime(first, QTime(5, 59, 59)), TEventType::Skrivning,
                                 QStringLiteral("EETempSet 70 -> 72"));
    WriteEvents(folder.path(), first, {start, written},
                QString::fromUtf8("!;Händelse;2026-11-02 07:00:00;Okänd;text"));
    const TEvent lost = Event(QDateTime(first.addDays(1), QTime(12, 0)), TEventType::Forbindelse,
                              QString::fromUtf8("Förbindelsen bröts"));
    WriteEvents(folder.path(), first.addDays(1), {lost});
    // Outside the span: not read.
    WriteEvents(folder.path(), first.addDays(2), {lost});

    TArchiveReader reader(folder.path(), first, first.addDays(1));
    QCOMPARE(reader.Days(), 1);
    ReadAll(reader);
    QCOMPARE(reader.Progress(), 1.0);
    QCOMPARE(reader.Rows(), 1);
    const QList<TEvent> events = reader.Events();
    QCOMPARE(events.size(), 3);
    const QList<TEvent> expected{written, start, lost};
    for (qsizetype i = 0; i < events.size(); ++i) {
        QCOMPARE(events[i].Time, expected[i].Time);
        QCOMPARE(events[i].Type, expected[i].Type);
        QCOMPARE(events[i].Text, expected[i].Text);
    }
}

void TestArchiveReader::refusals() {
    QTemporaryDir folder;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             TArchiveReader(folder.filePath(QStringLiteral("none")),
                                            QDate(2026, 1, 1), QDate(2026, 1, 2)));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             TArchiveReader(folder.path(), QDate(2026, 1, 2), QDate(2026, 1, 1)));
    // No day file in the span: nothing read, at its end at once.
    TArchiveReader empty(folder.path(), QDate(2026, 1, 1), QDate(2026, 1, 31));
    QCOMPARE(empty.Days(), 0);
    QVERIFY(empty.AtEnd());
    QCOMPARE(empty.Temperature()[0].Count(), 0);
}
