#include "tst_historybacklog.h"

#include "historybacklog.h"
#include "historylines.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A batch of `lines` sample lines whose first field tells which batch.
QByteArray Batch(int number, int lines) {
    QByteArray batch;
    for (int i = 0; i < lines; ++i)
        batch += HistoryLine(QStringLiteral("panna"),
                             QDateTime::fromMSecsSinceEpoch(1'765'000'000'000 + i * 1000),
                             {double(number), 0, 0, 0}, {0, 1, 0, 0, 0, 0});
    return batch;
}

} // namespace

void TestHistoryBacklog::keptInOrderAndAcrossARestart() {
    QTemporaryDir folder;
    QStringList log;
    const auto logged = [&log](const QString& line) { log << line; };
    {
        THistoryBacklog backlog(folder.path(), 1 << 20, logged);
        QVERIFY(backlog.IsEmpty());
        for (int number = 1; number <= 3; ++number)
            backlog.Push(Batch(number, 5));
        int count = 0;
        // Joined oldest first, up to the size asked for but at least one.
        QCOMPARE(backlog.Oldest(1, count), Batch(1, 5));
        QCOMPARE(count, 1);
        QCOMPARE(backlog.Oldest(1 << 20, count), Batch(1, 5) + Batch(2, 5) + Batch(3, 5));
        QCOMPARE(count, 3);
        backlog.RemoveOldest(1);
    }
    // A restart finds what was left, and goes on numbering after it.
    THistoryBacklog again(folder.path(), 1 << 20, logged);
    QVERIFY(log.last().contains(QStringLiteral("kept from before")));
    again.Push(Batch(4, 5));
    // Older samples go before all, and stay there after another restart.
    again.PushFront(Batch(0, 5));
    THistoryBacklog third(folder.path(), 1 << 20, logged);
    int count = 0;
    QCOMPARE(third.Oldest(1 << 20, count), Batch(0, 5) + Batch(2, 5) + Batch(3, 5) + Batch(4, 5));
    again.RemoveOldest(1);
    QCOMPARE(again.Oldest(1 << 20, count), Batch(2, 5) + Batch(3, 5) + Batch(4, 5));
    again.RemoveOldest(count);
    QVERIFY(again.IsEmpty());
    QCOMPARE(again.Bytes(), 0);
    QVERIFY(QDir(folder.path()).entryList(QDir::Files).isEmpty());
    QCOMPARE(again.Dropped(), 0);
}

void TestHistoryBacklog::theOldestGoOverTheCap() {
    QTemporaryDir folder;
    QStringList log;
    const qint64 batchBytes = Batch(1, 10).size();
    THistoryBacklog backlog(folder.path(), 3 * batchBytes,
                            [&log](const QString& line) { log << line; });
    for (int number = 1; number <= 5; ++number)
        backlog.Push(Batch(number, 10));
    QCOMPARE(backlog.Dropped(), 20);
    QCOMPARE(backlog.Bytes(), 3 * batchBytes);
    int count = 0;
    QCOMPARE(backlog.Oldest(1 << 20, count), Batch(3, 10) + Batch(4, 10) + Batch(5, 10));
    QVERIFY2(log.last().contains(QStringLiteral("the oldest 10 samples dropped (20 in all)")),
             qPrintable(log.join(u'\n')));
}

void TestHistoryBacklog::anUnwritableFolderCountsWhatIsLost() {
    QStringList log;
    THistoryBacklog backlog(QStringLiteral("/proc/no-such-folder"), 1 << 20,
                            [&log](const QString& line) { log << line; });
    backlog.Push(Batch(1, 7));
    QVERIFY(backlog.IsEmpty());
    QCOMPARE(backlog.Dropped(), 7);
    QVERIFY2(log.last().contains(QStringLiteral("7 samples dropped")), qPrintable(log.join(u'\n')));
}
