/*
 * Exercises TEventHistory through its public calls: adding in time order, span queries, the size
 * limit and its drop count, amending, clearing, and matching events read back from a file. A
 * shared helper fills a history with four events, two of them in the same second, so the order
 * among equal times can be checked. The OnAdded, OnAmended, OnDropped and OnCleared callbacks are
 * set to lambdas that record their arguments. Each test then compares those records with the
 * history's contents. Type names are checked both ways, from type to name and from name to type.
 */
#include "tst_eventhistory.h"

#include "eventhistory.h"

#include <QTest>

namespace {

// A fixed local base time. Every event time in these tests is an offset from it, so results never
// depend on the real clock.
const QDateTime kBase(QDate(2024, 3, 5), QTime(10, 0, 0));

// Collects the texts in order so a whole list can be checked with one QCOMPARE.
QStringList Texts(const QList<TEvent>& events) {
    QStringList texts;
    for (const TEvent& event : events)
        texts << event.Text;
    return texts;
}

// Reads through Count and At, so the comparison checks the order the history holds by index.
QStringList Texts(const TEventHistory& history) {
    QStringList texts;
    for (qsizetype i = 0; i < history.Count(); ++i)
        texts << history.At(i).Text;
    return texts;
}

// Events "a" at 0 s, "b" at 10 s, "c" at 10 s, "d" at 20 s.
void Fill(TEventHistory& history) {
    history.Add(kBase, TEventType::Larm, QStringLiteral("a"));
    history.Add(kBase.addSecs(10), TEventType::Larm, QStringLiteral("b"));
    history.Add(kBase.addSecs(10), TEventType::Larm, QStringLiteral("c"));
    history.Add(kBase.addSecs(20), TEventType::Larm, QStringLiteral("d"));
}

} // namespace

void TestEventHistory::keepsTimeOrder() {
    // The clock set back: an earlier event goes where its time belongs,
    // after the events of the same time, and the callback names its place.
    TEventHistory history;
    Fill(history);
    // Starts at -1 so that if OnAdded is never called the compare fails, instead of passing on a
    // default 0.
    qsizetype addedAt = -1;
    history.OnAdded = [&](const TEvent& event, qsizetype index) {
        QCOMPARE(event.Text, QStringLiteral("late"));
        addedAt = index;
    };
    // Time 10 s equals that of "b" and "c", so the new event goes after both at index 3 and before
    // "d" at 20 s.
    history.Add(kBase.addSecs(10), TEventType::Brannare, QStringLiteral("late"));
    QCOMPARE(addedAt, 3);
    QCOMPARE(Texts(history), (QStringList{"a", "b", "c", "late", "d"}));
}

void TestEventHistory::between_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QStringList>("texts");

    // Rows give seconds after kBase. From is included and to is excluded, so 10 to 20 takes "b"
    // and "c" at 10 s but not "d" at 20 s.
    QTest::newRow("all") << -5 << 25 << QStringList{"a", "b", "c", "d"};
    QTest::newRow("from is in, to is out") << 10 << 20 << QStringList{"b", "c"};
    QTest::newRow("between events") << 1 << 9 << QStringList{};
    QTest::newRow("after all") << 21 << 30 << QStringList{};
    // With from equal to to, nothing is returned even though events sit exactly at 10 s.
    QTest::newRow("empty span") << 10 << 10 << QStringList{};
}

void TestEventHistory::between() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QStringList, texts);
    TEventHistory history;
    Fill(history);
    QCOMPARE(Texts(history.Between(kBase.addSecs(from), kBase.addSecs(to))), texts);
}

void TestEventHistory::oldestGoBeyondTheLimit() {
    // With a limit of 3, adding "d" drops "a", so one drop shows in both the callback total and
    // Dropped().
    TEventHistory history(3);
    qsizetype dropped = 0;
    history.OnDropped = [&](qsizetype count) { dropped += count; };
    Fill(history);
    QCOMPARE(Texts(history), (QStringList{"b", "c", "d"}));
    QCOMPARE(dropped, 1);
    QCOMPARE(history.Dropped(), 1);
    // A lower limit drops the oldest at once; a higher one keeps what is held.
    history.SetLimit(2);
    QCOMPARE(Texts(history), (QStringList{"c", "d"}));
    // Lowering the limit to 2 drops "b", which adds one to the callback total, making 2.
    QCOMPARE(dropped, 2);
    history.SetLimit(10);
    // With room again nothing is dropped, so the running count stays at 2.
    history.Add(kBase.addSecs(30), TEventType::Larm, QStringLiteral("e"));
    QCOMPARE(Texts(history), (QStringList{"c", "d", "e"}));
    QCOMPARE(history.Dropped(), 2);

    // The default holds a week at one event every two seconds.
    QVERIFY(TEventHistory::kDefaultLimit >= 7 * 24 * 3600 / 2);
}

void TestEventHistory::amendAndClear() {
    TEventHistory history;
    Fill(history);
    // Add returns an id that Amend later uses to find the event. Here it lands at index 4, after
    // the four filled events.
    const std::uint64_t id =
        history.Add(kBase.addSecs(30), TEventType::Skrivning, QStringLiteral("T1: 1 → 2"));
    qsizetype amendedAt = -1;
    history.OnAmended = [&](const TEvent&, qsizetype index) { amendedAt = index; };
    // Amend returns true when the id is found, replaces the text and sets ReplyDiffered from the
    // third argument.
    QVERIFY(history.Amend(id, QStringLiteral("T1: 1 → 2 – svaret blev 3"), true));
    QCOMPARE(amendedAt, 4);
    QCOMPARE(history.At(4).Text, QStringLiteral("T1: 1 → 2 – svaret blev 3"));
    QVERIFY(history.At(4).ReplyDiffered);

    bool cleared = false;
    history.OnCleared = [&] { cleared = true; };
    history.Clear();
    QVERIFY(cleared);
    QCOMPARE(history.Count(), 0);
    // After Clear the id matches no event, so Amend returns false.
    QVERIFY(!history.Amend(id, QStringLiteral("gone"), false));
}

void TestEventHistory::typeNames() {
    // Order matters: the entry at index i is checked as the name of TEventType(i).
    const QStringList names{"Förbindelse", "Larm", "Brännare", "Skrivning", "Program"};
    for (int i = 0; i < names.size(); ++i) {
        QCOMPARE(EventTypeName(TEventType(i)), names[i]);
        QCOMPARE(EventTypeNamed(names[i]), std::optional(TEventType(i)));
    }
    // The name lookup is case-sensitive, so lower-case larm yields no type.
    QCOMPARE(EventTypeNamed(u"larm"), std::nullopt);
    QCOMPARE(EventTypeNamed(u""), std::nullopt);
}

// A log file keeps an event's time to the second: an event read back is
// the one seen live, whatever its milliseconds, if its type and text agree.
void TestEventHistory::holdsTheSameEventToTheSecond_data() {
    QTest::addColumn<int>("liveMs");     // the live event, ms after kBase
    QTest::addColumn<int>("fileMs");     // the event asked about
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("held");

    const int larm = int(TEventType::Larm);
    // The live "b" at 10.750 s and the asked event at 10.000 s share second 10, so it is held. At
    // 11.000 s it falls in the next second and is not.
    QTest::newRow("same second, live with ms") << 10'750 << 10'000 << larm << "b" << true;
    QTest::newRow("last ms of the second") << 10'999 << 10'000 << larm << "b" << true;
    QTest::newRow("next second") << 11'000 << 10'000 << larm << "b" << false;
    QTest::newRow("second before") << 9'999 << 10'000 << larm << "b" << false;
    QTest::newRow("other text") << 10'750 << 10'000 << larm << "x" << false;
    QTest::newRow("other type") << 10'750 << 10'000 << int(TEventType::Brannare) << "b" << false;
}

void TestEventHistory::holdsTheSameEventToTheSecond() {
    QFETCH(int, liveMs);
    QFETCH(int, fileMs);
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(bool, held);

    TEventHistory history;
    // "b" and "c" share the same time, so Holds must also compare type and text to tell them
    // apart.
    history.Add(kBase, TEventType::Larm, QStringLiteral("a"));
    history.Add(kBase.addMSecs(liveMs), TEventType::Larm, QStringLiteral("b"));
    history.Add(kBase.addMSecs(liveMs), TEventType::Larm, QStringLiteral("c"));
    history.Add(kBase.addSecs(30), TEventType::Larm, QStringLiteral("d"));

    // The asked event mimics one read from a log file: whole seconds, with FromFile set.
    TEvent asked;
    asked.Time = kBase.addMSecs(fileMs);
    asked.Type = TEventType(type);
    asked.Text = text;
    asked.FromFile = true;
    QCOMPARE(history.Holds(asked), held);
    // At(1) is the live "b", so SameEvent must agree with Holds on every row whose text is "b".
    QCOMPARE(SameEvent(history.At(1), asked), held && text == u"b");
}
