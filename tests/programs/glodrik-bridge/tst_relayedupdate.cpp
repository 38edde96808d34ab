#include "tst_relayedupdate.h"

#include "relayedupdate.h"

#include <QTest>

using namespace std::chrono_literals;

void TestRelayedUpdate::endings_data() {
    QTest::addColumn<int>("piece");         // bytes at a time
    QTest::addColumn<QByteArray>("status"); // what comes after the end record's echo
    QTest::addColumn<bool>("quiet");        // then nothing for kQuiet
    QTest::addColumn<QString>("ended");     // empty: still running
    for (const int piece : {1, 3, 100}) {
        const QByteArray size = QByteArray::number(piece);
        QTest::newRow("taken, " + size) << piece << QByteArray("S") << false << "ok";
        QTest::newRow("refused, " + size)
            << piece << QByteArray("F") << false << "the controller could not program it";
        QTest::newRow("no status yet, " + size) << piece << QByteArray() << false << QString();
    }
    QTest::newRow("no status, then quiet")
        << 5 << QByteArray() << true << "no answer to the end of the program (3 lines sent)";
}

void TestRelayedUpdate::endings() {
    QFETCH(int, piece);
    QFETCH(QByteArray, status);
    QFETCH(bool, quiet);
    QFETCH(QString, ended);
    TRelayedUpdate update;
    int begun = 0;
    QStringList endings;
    update.OnBegun = [&] { ++begun; };
    update.OnEnded = [&](const QString& how) { endings << how; };
    auto now = TRelayedUpdate::TClock::now();
    // Requests of the controller before: no update.
    update.Sent(" RV\r", now);
    update.Received(" V1.07\r", now);
    QVERIFY(!update.Running());
    const QList<QByteArray> lines{":020000040000FA", ":10000000214601360121470121460136012147015E",
                                  ":00000001FF"};
    for (const QByteArray& line : lines) {
        for (qsizetype at = 0; at < line.size(); at += piece)
            update.Sent(line.mid(at, piece), now);
        // The echo, with the end record's own 'F's, then a line's '.'.
        const QByteArray back = line + (line == lines.last() ? status : QByteArray("."));
        for (qsizetype at = 0; at < back.size(); at += piece)
            update.Received(back.mid(at, piece), now);
        now += 100ms;
    }
    QCOMPARE(begun, 1);
    if (quiet) {
        update.Tick(now + TRelayedUpdate::kQuiet - 1s);
        QVERIFY(update.Running());
        update.Tick(now + TRelayedUpdate::kQuiet);
    }
    QCOMPARE(update.Running(), ended.isEmpty());
    QCOMPARE(endings, ended.isEmpty() ? QStringList() : QStringList{ended});
}
