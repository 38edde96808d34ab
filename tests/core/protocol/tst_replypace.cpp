/*
 * Checks how TReplyPace chooses a sleep while a reply is awaited, and how CharacterTime derives
 * one character's time from a serial line's settings. Note records a request with its reply's
 * length, or with how long that reply took. Rest and RestAfterSending then use the last record
 * whose request is of the same kind as the new frame. Writes that differ only in their digits
 * still match. Short rests come out as zero, and every rest is capped at 5000 µs.
 */
#include "tst_replypace.h"

#include "replypace.h"

#include <QTest>

using std::chrono::microseconds;

namespace {

// An 8N1 character is ten bits, about 520.8 µs at 19200 baud; the rows use 521, so expected rests
// are whole multiples of it.
constexpr microseconds kCharTime{521}; // 19200 baud, 8N1

// Requests sent and the lengths of their replies.
using TReplies = QList<QPair<QByteArray, int>>;

} // namespace

void TestReplyPace::rest_data() {
    QTest::addColumn<TReplies>("replies");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("received");
    QTest::addColumn<qint64>("restUs");

    QTest::newRow("no reply yet") << TReplies{} << QByteArray(" RC\r") << 1 << qint64(0);
    // A six-character reply with one received leaves five due; all but the last of them is four
    // characters.
    QTest::newRow("all but the last of six")
        << TReplies{{" RC\r", 6}} << QByteArray(" RC\r") << 1 << qint64(4 * 521);
    QTest::newRow("the last length counts")
        << TReplies{{" RC\r", 9}, {" RC\r", 5}} << QByteArray(" RC\r") << 1 << qint64(3 * 521);
    QTest::newRow("later in the reply")
        << TReplies{{" RC\r", 8}} << QByteArray(" RC\r") << 3 << qint64(4 * 521);
    // A four-character reply with two received leaves only one character before the last, and that
    // rest comes out as zero.
    QTest::newRow("two to come saves nothing")
        << TReplies{{" RC\r", 4}} << QByteArray(" RC\r") << 2 << qint64(0);
    QTest::newRow("longer than the last reply")
        << TReplies{{" RC\r", 4}} << QByteArray(" RC\r") << 6 << qint64(0);
    QTest::newRow("another point's reply")
        << TReplies{{" RC\r", 8}} << QByteArray(" Ra\r") << 1 << qint64(0);
    QTest::newRow("a write is known by its kind")
        << TReplies{{" WK12C\r", 6}} << QByteArray(" WK7\r") << 1 << qint64(4 * 521);
    // All but the last of forty characters would be 39 × 521 = 20319 µs, so the cap applies.
    QTest::newRow("never longer than the longest rest")
        << TReplies{{" Rv\r", 40}} << QByteArray(" Rv\r") << 1 << qint64(5000);
}

// The rest lasts until all but the last character of a reply as long as
// the last one to the same kind of request are due.
void TestReplyPace::rest() {
    QFETCH(TReplies, replies);
    QFETCH(QByteArray, frame);
    QFETCH(int, received);
    QFETCH(qint64, restUs);
    TReplyPace pace;
    for (const auto& [sent, length] : replies)
        pace.Note(sent, length);
    QCOMPARE(pace.Rest(frame, received, kCharTime).count(), restUs);
}

void TestReplyPace::restAfterSending_data() {
    QTest::addColumn<QByteArray>("last");   // the last request noted
    QTest::addColumn<qint64>("lastTookUs"); // its reply complete this long after sending
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<qint64>("restUs");
    // The reply was complete 4900 µs after sending, so the sleep ends one character earlier, at
    // 4379 µs.
    QTest::newRow("one character before the last reply was complete")
        << QByteArray(" RC\r") << qint64(4900) << QByteArray(" RC\r") << qint64(4900 - 521);
    QTest::newRow("no reply yet") << QByteArray() << qint64(0) << QByteArray(" RC\r") << qint64(0);
    QTest::newRow("another kind") << QByteArray(" RC\r") << qint64(4900) << QByteArray(" Ra\r")
                                  << qint64(0);
    QTest::newRow("a write is known by its kind")
        << QByteArray(" WK12C\r") << qint64(4000) << QByteArray(" WK7\r") << qint64(4000 - 521);
    // Here the rest would be 1041 µs and comes out as zero, while the 3479 µs of the write row is
    // kept.
    QTest::newRow("too soon to save a wake-up")
        << QByteArray(" RC\r") << qint64(3 * 521 - 1) << QByteArray(" RC\r") << qint64(0);
    QTest::newRow("never longer than the longest rest")
        << QByteArray(" RC\r") << qint64(900'000) << QByteArray(" RC\r") << qint64(5000);
}

// Right after sending, the wait sleeps until one character before the
// reply to the last request of the same kind was complete.
void TestReplyPace::restAfterSending() {
    QFETCH(QByteArray, last);
    QFETCH(qint64, lastTookUs);
    QFETCH(QByteArray, frame);
    QFETCH(qint64, restUs);
    TReplyPace pace;
    // The third argument records how long the reply took; the length 6 does not enter these
    // expectations.
    if (!last.isEmpty())
        pace.Note(last, 6, microseconds(lastTookUs));
    QCOMPARE(pace.RestAfterSending(frame, kCharTime).count(), restUs);
}

void TestReplyPace::characterTime_data() {
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<bool>("parity");
    QTest::addColumn<int>("stopBits");
    QTest::addColumn<qint64>("us");
    // Ten bits take 10/19200 s, which is 520.8 µs and is given as 520, so the fraction is dropped.
    QTest::newRow("19200 8N1") << 19200 << 8 << false << 1 << qint64(520);
    // Start, seven data, parity and two stop bits make 11; 11/9600 s is 1145.8 µs, given as 1145.
    QTest::newRow("9600 7E2") << 9600 << 7 << true << 2 << qint64(1145);
    // A rate of zero gives a fixed ten seconds.
    QTest::newRow("no rate") << 0 << 8 << false << 1 << qint64(10'000'000);
}

void TestReplyPace::characterTime() {
    QFETCH(int, baud);
    QFETCH(int, dataBits);
    QFETCH(bool, parity);
    QFETCH(int, stopBits);
    QFETCH(qint64, us);
    QCOMPARE(CharacterTime(baud, dataBits, parity, stopBits).count(), us);
}
