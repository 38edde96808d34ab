#include "tst_historybacklog.h"

#include "historybacklog.h"
#include "historylines.h"
#include "safefile.h"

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
        // Joined oldest first, up to the size asked for but at least one.
        QCOMPARE(backlog.Take(1), Batch(1, 5));
        QCOMPARE(backlog.Taken(), 1);
        backlog.Release(); // the request failed: all stay
        QCOMPARE(backlog.Take(1 << 20), Batch(1, 5) + Batch(2, 5) + Batch(3, 5));
        QCOMPARE(backlog.Taken(), 3);
        backlog.Release();
        QCOMPARE(backlog.Take(1), Batch(1, 5));
        backlog.Sent();
    }
    // A restart finds what was left, and goes on numbering after it; a
    // write a crash cut off is removed.
    SaveWholeFile(folder.filePath(QStringLiteral("1000000009.lp.Xy12ab")), "glodrik,cut");
    THistoryBacklog again(folder.path(), 1 << 20, logged);
    QVERIFY(log.last().contains(QStringLiteral("kept from before")));
    again.Push(Batch(4, 5));
    // Older samples go before all, and stay there after another restart.
    again.PushFront(Batch(0, 5));
    THistoryBacklog third(folder.path(), 1 << 20, logged);
    QCOMPARE(third.Take(1 << 20), Batch(0, 5) + Batch(2, 5) + Batch(3, 5) + Batch(4, 5));
    QCOMPARE(again.Take(1), Batch(0, 5));
    again.Sent();
    QCOMPARE(again.Take(1 << 20), Batch(2, 5) + Batch(3, 5) + Batch(4, 5));
    again.Sent();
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
    QVERIFY2(log.last().contains(QStringLiteral("the oldest 10 samples dropped (20 in all)")),
             qPrintable(log.join(u'\n')));
    // Files in a request under way are spared: the next oldest go instead,
    // and what the request sent goes with it.
    QCOMPARE(backlog.Take(2 * batchBytes), Batch(3, 10) + Batch(4, 10));
    backlog.Push(Batch(6, 10));
    QCOMPARE(backlog.Dropped(), 30); // batch 5
    backlog.Sent();
    QCOMPARE(backlog.Take(1 << 20), Batch(6, 10));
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
