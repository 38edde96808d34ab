/*
 * Tests how events and the Skruvkapacitet value are written as header lines of a .Log file and
 * read back. Single lines go through EventLine and ParseEventLine, with escapes for the separator,
 * line breaks, backslashes and characters the file's code page lacks. Malformed lines must be
 * refused by both ParseEventLine and TakeEventLine. EventsOfLog picks the events inside a log's
 * sample times. The file round trip checks that event lines change nothing else the reader
 * returns.
 */
#include "tst_eventlines.h"

#include "coresupport.h"
#include "eventlines.h"
#include "logfile.h"
#include "logfilereader.h"
#include "logseries.h"
#include "sampletimes.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// The time is in whole seconds, matching the seconds-only time an event line holds, so a round
// trip compares exactly.
const QDateTime kTime(QDate(2024, 3, 5), QTime(14, 7, 9));

// Every event built here gets the same time, kTime. Only type, text and the differed flag vary.
TEvent Event(TEventType type, const QString& text, bool differed = false) {
    TEvent event;
    event.Time = kTime;
    event.Type = type;
    event.Text = text;
    event.ReplyDiffered = differed;
    return event;
}

// The time as the local clock shows it: an event read back keeps its time,
// whatever form of it the reader holds.
QString Describe(const TEvent& e) {
    // The fields are joined by | so a failed QCOMPARE shows which field differs.
    return QStringLiteral("%1|%2|%3|%4")
        .arg(e.Time.toLocalTime().toString(Qt::ISODateWithMs), EventTypeName(e.Type), e.Text)
        .arg(e.ReplyDiffered);
}

QStringList Describe(const QList<TEvent>& events) {
    QStringList described;
    for (const TEvent& e : events)
        described << Describe(e);
    return described;
}

} // namespace

void TestEventLines::lineRoundTrip_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("differed");
    QTest::addColumn<QString>("line");

    // Line layout: the ! marker, Händelse, the time to the second, the type name, then the escaped
    // text.
    QTest::newRow("plain") << int(TEventType::Brannare) << "Låga efter 42 s" << false
                           << "!;Händelse;2024-03-05 14:07:09;Brännare;Låga efter 42 s";
    QTest::newRow("arrow, which Windows-1252 lacks")
        << int(TEventType::Larm) << "Larmräknare 3 → 4" << false
        << "!;Händelse;2024-03-05 14:07:09;Larm;Larmräknare 3 \\u2192 4";
    // The en dash stays as it is while the arrow is escaped. The line holds no flag for
    // ReplyDiffered, yet the parsed event must have it set, so parsing recovers it from the text.
    QTest::newRow("a reply that differed")
        << int(TEventType::Skrivning) << "T1: 9,97 → 10,03 (inmatning) – svaret blev 10,10" << true
        << "!;Händelse;2024-03-05 14:07:09;Skrivning;"
           "T1: 9,97 \\u2192 10,03 (inmatning) – svaret blev 10,10";
    QTest::newRow("separator, line breaks, backslash")
        << int(TEventType::Program) << "a;b\r\nc\\u2192" << false
        << "!;Händelse;2024-03-05 14:07:09;Program;a\\u003Bb\\u000D\\u000Ac\\u005Cu2192";
    // An empty text still leaves the trailing separator, keeping all five fields.
    QTest::newRow("empty text") << int(TEventType::Forbindelse) << "" << false
                                << "!;Händelse;2024-03-05 14:07:09;Förbindelse;";
    // A character beyond U+FFFF is written as its two UTF-16 surrogates, each escaped on its own.
    QTest::newRow("outside the basic plane")
        << int(TEventType::Program) << QString::fromUtf8("ok \xF0\x9F\x94\xA5") << false
        << "!;Händelse;2024-03-05 14:07:09;Program;ok \\uD83D\\uDD25";
}

void TestEventLines::lineRoundTrip() {
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(bool, differed);
    QFETCH(QString, line);

    const TEvent event = Event(TEventType(type), text, differed);
    QCOMPARE(EventLine(event), line);
    // The line survives the file's code page and line splitting as it is.
    QCOMPARE(SplitLogLines(LogFileText({line})), QStringList{line});
    const std::optional<TEvent> back = ParseEventLine(line);
    QVERIFY(back);
    QCOMPARE(Describe(*back), Describe(event));
}

void TestEventLines::malformedLines_data() {
    QTest::addColumn<QString>("line");

    QTest::newRow("another header line") << "!;Datum:2024-03-05 14:07:09";
    QTest::newRow("no text field") << "!;Händelse;2024-03-05 14:07:09;Larm";
    QTest::newRow("unknown type") << "!;Händelse;2024-03-05 14:07:09;Okänd;x";
    QTest::newRow("type in other case") << "!;Händelse;2024-03-05 14:07:09;larm;x";
    QTest::newRow("bad date") << "!;Händelse;2024-13-05 14:07:09;Larm;x";
    // Month and day must each have two digits.
    QTest::newRow("short date") << "!;Händelse;2024-3-5 14:07:09;Larm;x";
    // An unescaped ; in the text gives a sixth field, so the line is refused.
    QTest::newRow("bare separator in text") << "!;Händelse;2024-03-05 14:07:09;Larm;a;b";
    QTest::newRow("lone backslash") << "!;Händelse;2024-03-05 14:07:09;Larm;a\\b";
    QTest::newRow("short escape") << "!;Händelse;2024-03-05 14:07:09;Larm;a\\u20";
    QTest::newRow("bad hex") << "!;Händelse;2024-03-05 14:07:09;Larm;\\u20G2";
    QTest::newRow("data row") << "612;45;-12;35";
    QTest::newRow("empty") << "";
}

void TestEventLines::malformedLines() {
    QFETCH(QString, line);
    QCOMPARE(ParseEventLine(line).has_value(), false);
    TLogEvents events;
    // For every row, TakeEventLine returns false and adds nothing to the events.
    QVERIFY(!TakeEventLine(line, events, SwedishLocale()));
    QVERIFY(events.Events.isEmpty());
}

void TestEventLines::capacityLines_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("capacity");
    QTest::addColumn<QString>("line");

    // The capacity uses the locale's decimal sign. A whole value is written with no decimals.
    QTest::newRow("sv") << "sv" << 12.5 << "!;Skruvkapacitet;12,5";
    QTest::newRow("en") << "en" << 12.5 << "!;Skruvkapacitet;12.5";
    QTest::newRow("whole") << "sv" << 8.0 << "!;Skruvkapacitet;8";
}

void TestEventLines::capacityLines() {
    QFETCH(QString, locale);
    QFETCH(double, capacity);
    QFETCH(QString, line);
    const QLocale l = LocaleNamed(locale);
    QCOMPARE(CapacityLine(capacity, l), line);
    QCOMPARE(ParseCapacityLine(line, l), std::optional(capacity));
    // Negative, empty and extra-field values are refused in either locale.
    QCOMPARE(ParseCapacityLine(u"!;Skruvkapacitet;-1", l), std::nullopt);
    QCOMPARE(ParseCapacityLine(u"!;Skruvkapacitet;", l), std::nullopt);
    QCOMPARE(ParseCapacityLine(u"!;Skruvkapacitet;8;9", l), std::nullopt);
}

void TestEventLines::eventsOfALogsSpan() {
    // Samples 1 to 3 timed at 14:07:09 + 0, 1, 2 s; sample 0 read from a file.
    TEventHistory history;
    history.Add(kTime.addSecs(-1), TEventType::Larm, QStringLiteral("before"));
    history.Add(kTime, TEventType::Larm, QStringLiteral("first second"));
    // 2999 ms after kTime is still within the second of the last timed sample at +2 s, while
    // "after" at +3 s is past it.
    history.Add(kTime.addMSecs(2999), TEventType::Larm, QStringLiteral("last second"));
    history.Add(kTime.addSecs(3), TEventType::Larm, QStringLiteral("after"));
    TSampleTimes times;
    for (int i = 1; i <= 3; ++i)
        times.Set(i, kTime.addSecs(i - 1));

    // The capacity argument comes back unchanged as ScrewCapacity.
    const TLogEvents events = EventsOfLog(history, times, 4, 9.5);
    QStringList texts;
    for (const TEvent& e : events.Events)
        texts << e.Text;
    QCOMPARE(texts, (QStringList{"first second", "last second"}));
    QCOMPARE(events.ScrewCapacity, std::optional(9.5));

    // With no sample times set, no span is known and no events are taken.
    TSampleTimes untimed;
    QVERIFY(EventsOfLog(history, untimed, 4, std::nullopt).Events.isEmpty());
}

void TestEventLines::fileRoundTrip_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("withEvents");

    QTest::newRow("sv, events") << "sv" << true;
    QTest::newRow("en, events") << "en" << true;
    QTest::newRow("sv, none") << "sv" << false;
}

void TestEventLines::fileRoundTrip() {
    // A .Log file saved with event lines reads its rows and free text as the
    // same file without them, and gives the events back; a malformed event
    // line among them is left out, not fatal.
    QFETCH(QString, locale);
    QFETCH(bool, withEvents);
    const QLocale l = LocaleNamed(locale);

    TLogSeriesList logs;
    QList<TLogSeries*> series;
    // One series is made per column title of the temperature layout, and each gets the values -1,
    // 0.25 and 1.5.
    for (const char* title : kTempLogLayout.SeriesTitles)
        series << &logs.Add(QString::fromUtf8(title));
    for (int i = 0; i < 3; ++i) {
        for (TLogSeries* s : series)
            s->AddY(i * 1.25 - 1);
    }
    const QStringList header{"!;Datum:2024-03-05 14:07:09", "!;Kolvo Version:1.07",
                             "![Parametrar]"};
    TLogEvents events;
    if (withEvents) {
        events.ScrewCapacity = 12.5;
        events.Events = {Event(TEventType::Larm, QStringLiteral("Larm: Pellets Slut")),
                         Event(TEventType::Skrivning,
                               QStringLiteral("T1: 9,97 → 10,03 (inmatning) – svaret blev 10,10"),
                               true),
                         Event(TEventType::Program, QStringLiteral("a;b\nc"))};
    }
    const QStringList memo{"Ny skruv", "!ser ut som ett huvud"};
    // The event lines follow the three ordinary header lines.
    QStringList eventHeader = header + EventHeaderLines(events, l);
    if (withEvents)
        eventHeader.insert(4, QStringLiteral("!;Händelse;2024-03-05 14:07:09;Okänd;trasig"));

    QTemporaryDir dir;
    const QString plainPath = dir.filePath(QStringLiteral("plain.Log"));
    const QString eventPath = dir.filePath(QStringLiteral("events.Log"));
    SaveLogFile(plainPath, LogFileLines(header, memo, series, l));
    SaveLogFile(eventPath, LogFileLines(eventHeader, memo, series, l));
    // Without events EventHeaderLines adds nothing, so the two files must be byte for byte the
    // same.
    if (!withEvents)
        QCOMPARE(FileBytes(eventPath), FileBytes(plainPath));

    TLogFileReader plain(plainPath, kTempLogLayout, l);
    plain.ReadAll();
    TLogFileReader reader(eventPath, kTempLogLayout, l);
    // Only a reader with ReadEvents set collects events; the plain reader serves as the reference.
    reader.ReadEvents = true;
    reader.ReadAll();
    QCOMPARE(reader.Rows(), plain.Rows());
    QCOMPARE(reader.MemoLines(), plain.MemoLines());
    // Values are compared series by series and point by point.
    for (size_t k = 0; k < plain.Values().size(); ++k) {
        QCOMPARE(reader.Values()[k].Count(), plain.Values()[k].Count());
        for (qsizetype i = 0; i < plain.Values()[k].Count(); ++i)
            QCOMPARE(reader.Values()[k].Y(i), plain.Values()[k].Y(i));
    }
    QCOMPARE(Describe(reader.Events().Events), Describe(events.Events));
    QCOMPARE(reader.Events().ScrewCapacity, events.ScrewCapacity);
    // Reading the whole file's lines finds the same.
    QCOMPARE(Describe(ReadEventLines(ReadLogFileLines(eventPath), l).Events),
             Describe(events.Events));
}
