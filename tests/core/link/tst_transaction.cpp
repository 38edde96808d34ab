/*
 * Tests TTransaction and the frame helpers over a LinkFixture whose scripted peer answers each
 * frame. It checks how write and read frames are encoded, how a reply is gathered from the port
 * and decoded by the code it carries, the one-second time-out, photo-cell counting in blocks of
 * twenty, and early failure on a closed port or a dropped link. Tests that only need a time-out to
 * pass install a FastClock, while noReplyFailsAfterOneSecond keeps real time so it can measure the
 * second.
 */
#include "tst_transaction.h"

#include "frames.h"
#include "linkfixture.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

// Registering IOType lets it serve as a data column type for writeFrames_data.
Q_DECLARE_METATYPE(IOType)

void TestTransaction::writeFrames_data() {
    QTest::addColumn<IOType>("type");
    QTest::addColumn<char>("code");
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("frame");
    // Bytes are padded to two upper-case hex digits and words to four. A byte above 255 keeps all
    // its digits (300 gives 12C), and a negative signed word is sent as 16-bit two's complement
    // (-300 gives 65536 - 300 = 65236, which is FED4).
    QTest::newRow("byte 63") << IOType::sByte << 'A' << 63 << QByteArray(" WA3F\r");
    QTest::newRow("byte 5 has two digits") << IOType::sByte << 'A' << 5 << QByteArray(" WA05\r");
    QTest::newRow("byte 300 unclipped") << IOType::sByte << 'A' << 300 << QByteArray(" WA12C\r");
    QTest::newRow("word 10") << IOType::sWord << 'U' << 10 << QByteArray(" WU000A\r");
    QTest::newRow("word 65535") << IOType::sWord << 'U' << 65535 << QByteArray(" WUFFFF\r");
    QTest::newRow("signed -1") << IOType::SignsWord << 'j' << -1 << QByteArray(" WjFFFF\r");
    QTest::newRow("signed -300") << IOType::SignsWord << 'j' << -300 << QByteArray(" WjFED4\r");
    // A text point has no write frame, so WriteFrame returns an empty array.
    QTest::newRow("text has none") << IOType::sString << 'V' << 1 << QByteArray();
}

void TestTransaction::writeFrames() {
    QFETCH(IOType, type);
    QFETCH(char, code);
    QFETCH(int, value);
    QFETCH(QByteArray, frame);
    TZuIO point(nullptr, QStringLiteral("P"), code, type, IODir::In, nullptr);
    point.SetValue(value);
    QCOMPARE(WriteFrame(point), frame);
}

void TestTransaction::readFrame() {
    QCOMPARE(ReadFrame('C'), QByteArray(" RC\r"));
}

// Each row: the reply as the peer sends it, in pieces; then the result, the
// value of "C" after, and the value of "a" after (both start at 7).
void TestTransaction::replyCollection_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("pieces");
    QTest::addColumn<bool>("success");
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("a");
    QTest::newRow("plain") << QByteArray(" C3F\r") << 1 << true << 0x3F << 7;
    // Anything before the first space is dropped, so the noise does not spoil the reply.
    QTest::newRow("noise before the space") << QByteArray("xx C3F\r") << 1 << true << 0x3F << 7;
    QTest::newRow("in pieces") << QByteArray(" C3F\r") << 3 << true << 0x3F << 7;
    // Only the part after the last space counts, so " a12" is decoded into a and C keeps its 7.
    QTest::newRow("space inside the value") << QByteArray(" C3 a12\r") << 1 << true << 7 << 0x12;
    // The code in the reply chooses the point, whatever was asked: a reply to a request for C sets
    // a.
    QTest::newRow("decoded by its own code") << QByteArray(" a0102\r") << 1 << true << 7 << 0x102;
    // The last three rows still succeed because the carriage return ends the exchange, but nothing
    // in them converts to a value, so both points stay at 7.
    QTest::newRow("empty text") << QByteArray(" \r") << 1 << true << 7 << 7;
    QTest::newRow("text that does not convert") << QByteArray(" C1G\r") << 1 << true << 7 << 7;
    QTest::newRow("line feed is text") << QByteArray(" C4\n\r") << 1 << true << 7 << 7;
}

void TestTransaction::replyCollection() {
    QFETCH(QByteArray, reply);
    QFETCH(int, pieces);
    QFETCH(bool, success);
    QFETCH(int, c);
    QFETCH(int, a);
    LinkFixture f("Ca");
    f['C']->UpdateWithNoEvent(7);
    f['a']->UpdateWithNoEvent(7);
    f.peer.Pieces = pieces;
    f.peer.Reply = [&](const QByteArray&) { return reply; };
    QCOMPARE(f.transaction->SendMsg(" RC\r"), success);
    QCOMPARE(f.peer.Frames(), QList<QByteArray>{" RC\r"});
    QCOMPARE(f['C']->Value(), c);
    QCOMPARE(f['a']->Value(), a);
    QCOMPARE(f.transaction->FreqCount, 1); // a request for "Inputs" is counted
}

void TestTransaction::noReplyFailsAfterOneSecond() {
    LinkFixture f("Ca");
    f.peer.Reply = [](const QByteArray&) { return QByteArray(" C1"); }; // no carriage return
    QElapsedTimer stopwatch;
    stopwatch.start();
    QVERIFY(!f.transaction->SendMsg(" RC\r"));
    const qint64 elapsed = stopwatch.elapsed();
    // The bounds allow the time-out to fall a little short of the second, with extra slack above
    // it for a slow event loop.
    QVERIFY2(elapsed >= 990 && elapsed <= 1045 + 200, qPrintable(QString::number(elapsed)));
    // C starts at 0 in the fixture, and the unfinished reply neither sets it nor counts as a
    // request for Inputs.
    QCOMPARE(f['C']->Value(), 0);
    QCOMPARE(f.transaction->FreqCount, 0);
}

void TestTransaction::lateReplyIsTakenByTheNextTransaction() {
    LinkFixture f("Ca");
    FastClock clock(10); // a second passes in 100 ms
    f.peer.Reply = [](const QByteArray&) { return QByteArray(); };
    QVERIFY(!f.transaction->SendMsg(" Ra\r"));
    // This reply is written straight to the port outside any request, so it is already waiting in
    // the input when the next SendMsg begins.
    f.peer.Write(" a0042\r"); // the late, complete reply
    f.peer.Reply = [](const QByteArray&) { return QByteArray(" C05\r"); };
    QVERIFY(f.transaction->SendMsg(" RC\r"));
    QCOMPARE(f['a']->Value(), 0x42); // taken as the second transaction's reply
    // The reply " C05" to the second request comes after the carriage return that ended the
    // exchange, so it is never decoded.
    QCOMPARE(f['C']->Value(), 0);
}

void TestTransaction::replyAlreadyInIsTakenInOnePass() {
    // A reply the driver hands over whole is taken in the first pass of the
    // wait: one dispatch of events, not one for each of its characters.
    LinkFixture f("Ca");
    f.peer.Reply = [](const QByteArray&) { return QByteArray(); };
    f.peer.Write(" a0042\r");
    QTRY_VERIFY(f.port.CharReady()); // all of it in before the request goes
    // awake fires each time the dispatcher wakes to handle events, so the count limits how many
    // passes the wait made; reading one pass per character of the seven-byte reply would exceed
    // two.
    QSignalSpy passes(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake);
    QVERIFY(f.transaction->SendMsg(" Ra\r"));
    QCOMPARE(f['a']->Value(), 0x42);
    QVERIFY2(passes.count() <= 2, qPrintable(QString::number(passes.count())));
}

void TestTransaction::photoCellBlockOfTwenty() {
    LinkFixture f("Ca");
    int sent = 0;
    // The first seven replies set bit 0, the photo-cell bit, and every later reply clears it.
    f.peer.Reply = [&](const QByteArray&) { return QByteArray(++sent <= 7 ? " C01\r" : " C00\r"); };
    for (int i = 0; i < 19; ++i)
        QVERIFY(f.transaction->SendMsg(" RC\r"));
    // After 19 reads the block of twenty is not yet full, so no percentage is given and both
    // counts keep running.
    QCOMPARE(f.transaction->FotoProcent, 0);
    QCOMPARE(f.transaction->FotoCount, 19);
    QCOMPARE(f.transaction->FotoOnCount, 7);
    f.peer.Reply = [](const QByteArray&) { return QByteArray(" a0001\r"); };
    QVERIFY(f.transaction->SendMsg(" Ra\r")); // another point counts nothing
    QCOMPARE(f.transaction->FotoCount, 19);
    f.peer.Reply = [](const QByteArray&) { return QByteArray(" C00\r"); };
    QVERIFY(f.transaction->SendMsg(" RC\r"));
    // The twentieth read of C closes the block: 7 readings on out of 20 gives 35 percent, and both
    // counts start over. FreqCount counts only the 20 reads of C, not the read of a.
    QCOMPARE(f.transaction->FotoProcent, 35);
    QCOMPARE(f.transaction->FotoCount, 0);
    QCOMPARE(f.transaction->FotoOnCount, 0);
    QCOMPARE(f.transaction->FreqCount, 20);
}

void TestTransaction::frameLabelShowsLastFrame() {
    LinkFixture f("Ca");
    FastClock clock(10); // a second passes in 100 ms
    QVERIFY(f.transaction->SendMsg(" Ra\r"));
    QCOMPARE(f.view.Frames, QStringList{" Ra\r"});
    f.peer.Reply = [](const QByteArray&) { return QByteArray(); };
    // FastClock makes this unanswered write time out after about 100 ms of real time.
    QVERIFY(!f.transaction->SendMsg(" WC05\r"));
    // Shown as it goes out, answered or not.
    QCOMPARE(f.view.Frames, (QStringList{" Ra\r", " WC05\r"}));
}

void TestTransaction::disconnectDuringWaitFailsAtOnce() {
    LinkFixture f("Ca");
    f.peer.Reply = [](const QByteArray&) { return QByteArray(" C3F\r"); };
    f.peer.Delay = [](const QByteArray&) { return 600; };
    // The timer can only fire while SendMsg is waiting, because the wait runs the event loop.
    QTimer::singleShot(50, [&] { f.view.SetConnected(false); });
    QElapsedTimer stopwatch;
    stopwatch.start();
    QVERIFY(!f.transaction->SendMsg(" RC\r"));
    QVERIFY(stopwatch.elapsed() < 400); // at the next pass, not after the 600 ms reply
    // Waiting past the delayed 600 ms reply shows it is never decoded, even after it arrives.
    QTest::qWait(700);
    QCOMPARE(f['C']->Value(), 0); // nothing decoded, nothing counted
    QCOMPARE(f.transaction->FreqCount, 0);
}

void TestTransaction::closedPortSendsNothing() {
    LinkFixture f("Ca");
    f.port.SetOpen(false);
    // With the port closed, SendMsg fails before the frame is shown or written.
    QVERIFY(!f.transaction->SendMsg(" RC\r"));
    QCOMPARE(f.view.Frames, QStringList());
    // A short wait gives any frame that was written anyway the time to reach the peer.
    QTest::qWait(20);
    QVERIFY(f.peer.Frames().isEmpty());
}
