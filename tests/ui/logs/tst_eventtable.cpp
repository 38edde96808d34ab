/*
 * Checks that TEventTableModel follows a TEventHistory as rows, newest first, optionally filtered
 * by type. A fixture connects the history's add, amend, drop and clear callbacks to the model. It
 * also runs QAbstractItemModelTester over the model, so each change must pass Qt's model
 * consistency checks as well. The data-driven test adds eight events that alternate between two
 * types, with the last one optionally timed before all others, and compares the texts of column 2.
 * The second test amends a write and expects one dataChanged signal and a red foreground.
 */
#include "tst_eventtable.h"

#include "teventtablemodel.h"

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QSignalSpy>
#include <QTest>

#include <optional>

namespace {

// A history of `limit` events whose changes reach the table, as the window
// wires them.
struct TableFixture {
    // history is declared before model, so it is built first and the model can take it. The
    // callbacks capture this, so they always reach this fixture's model.
    explicit TableFixture(qsizetype limit) : history(limit), model(history) {
        history.OnAdded = [this](const TEvent&, qsizetype index) { model.Added(index); };
        history.OnAmended = [this](const TEvent&, qsizetype index) { model.Amended(index); };
        history.OnDropped = [this](qsizetype count) { model.Dropped(count); };
        history.OnCleared = [this] { model.Cleared(); };
    }
    // Reads the event text in column 2 of each row at display role, top row first.
    QStringList Texts() const {
        QStringList texts;
        for (int row = 0; row < model.rowCount(); ++row)
            texts << model.data(model.index(row, 2), Qt::DisplayRole).toString();
        return texts;
    }
    TEventHistory history;
    TEventTableModel model;
    // Declared after model, so it is built once the model exists and destroyed before it. QtTest
    // mode turns each broken model rule into a failure of the running test.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};
};

// Seconds after a fixed start, so the order in the history follows the seconds given.
QDateTime At(int second) {
    return QDateTime(QDate(2026, 12, 13), QTime(3, 0, 0)).addSecs(second);
}

} // namespace

// Lets std::optional<TEventType> serve as a QTest data column and pass through QFETCH.
Q_DECLARE_METATYPE(std::optional<TEventType>)

// Each row: history limit, filter, whether the last event comes out of
// time order (then, at the limit, it is the oldest and goes at once); the
// texts shown, newest first.
void TestEventTable::followsTheHistoryNewestFirst_data() {
    QTest::addColumn<int>("limit");
    QTest::addColumn<std::optional<TEventType>>("filter");
    QTest::addColumn<bool>("late");
    QTest::addColumn<QStringList>("shown");
    const QStringList all{"e7", "e6", "e5", "e4", "e3", "e2", "e1", "e0"};
    QTest::newRow("all") << 100 << std::optional<TEventType>() << false << all;
    QTest::newRow("alarms only") << 100 << std::optional(TEventType::Larm) << false
                                 << QStringList{"e7", "e5", "e3", "e1"};
    QTest::newRow("oldest dropped") << 5 << std::optional<TEventType>() << false << all.mid(0, 5);
    QTest::newRow("oldest dropped, filtered")
        << 5 << std::optional(TEventType::Larm) << false << QStringList{"e7", "e5", "e3"};
    // e7 is at second 0, the same time as e0 but added later, so it sorts below e1 (second 10) and
    // above e0.
    QTest::newRow("clock set back") << 100 << std::optional<TEventType>() << true
                                    << QStringList{"e6", "e5", "e4", "e3", "e2", "e1", "e7", "e0"};
    // Limit 5: adding e5 drops e0 and adding e6 drops e1. e7 is then the oldest and goes at once,
    // which leaves the alarms e3 and e5.
    QTest::newRow("clock set back, filtered, dropped")
        << 5 << std::optional(TEventType::Larm) << true << QStringList{"e5", "e3"};
}

void TestEventTable::followsTheHistoryNewestFirst() {
    QFETCH(int, limit);
    QFETCH(std::optional<TEventType>, filter);
    QFETCH(bool, late);
    QFETCH(QStringList, shown);
    TableFixture f(limit);
    f.model.SetFilter(filter);
    // Odd i are Larm and even i are Skrivning, so the alarm filter keeps e1, e3, e5 and e7. Times
    // run 0, 10 … 70 seconds.
    for (int i = 0; i < 8; ++i) {
        const TEventType type = i % 2 ? TEventType::Larm : TEventType::Skrivning;
        // A late event belongs between the first two.
        const int second = late && i == 7 ? 0 : i * 10;
        f.history.Add(At(second), type, QStringLiteral("e%1").arg(i));
    }
    QCOMPARE(f.Texts(), shown);
    // The filter taken off shows what the history holds.
    f.model.SetFilter(std::nullopt);
    QCOMPARE(f.model.rowCount(), int(f.history.Count()));
    // Clear must reach the model through OnCleared and leave it with no rows.
    f.history.Clear();
    QCOMPARE(f.model.rowCount(), 0);
}

void TestEventTable::amendedWriteIsShownChanged() {
    TableFixture f(100);
    const auto id = f.history.Add(At(0), TEventType::Skrivning, QStringLiteral("T1: 1 → 2"));
    f.history.Add(At(1), TEventType::Larm, QStringLiteral("Larm: Pellets Slut"));
    // The spy starts after both adds, so it counts only the amend's signal.
    QSignalSpy changed(&f.model, &QAbstractItemModel::dataChanged);
    QVERIFY(f.history.Amend(id, QStringLiteral("T1: 1 → 2 – svaret blev 3"), true));
    QCOMPARE(changed.size(), 1);
    // The amended write was added first, so in newest-first order it sits in row 1.
    QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
    QCOMPARE(f.Texts().last(), QStringLiteral("T1: 1 → 2 – svaret blev 3"));
    // Amend with true gives the row a red foreground. The alarm in row 0 has no foreground set at
    // all.
    QCOMPARE(f.model.data(f.model.index(1, 2), Qt::ForegroundRole).value<QBrush>().color(),
             QColor(Qt::red));
    QVERIFY(!f.model.data(f.model.index(0, 2), Qt::ForegroundRole).isValid());
}
