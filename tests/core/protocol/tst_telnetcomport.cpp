#include "tst_telnetcomport.h"

#include "telnetcomport.h"

#include <QTest>

namespace {

using T = TTelnetComPort;

QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray bytes;
    for (const int v : values)
        bytes.append(char(v));
    return bytes;
}

// Feeds each side's replies to the other until both are quiet; the number
// of rounds it took (at most `most`).
int Settle(T& client, T& server, QByteArray toServer, QByteArray toClient, int most = 10) {
    int rounds = 0;
    QByteArray ignored;
    while ((!toServer.isEmpty() || !toClient.isEmpty()) && rounds < most) {
        server.Receive(toServer, ignored);
        client.Receive(toClient, ignored);
        toServer = client.TakeReplies();
        toClient = server.TakeReplies();
        ++rounds;
    }
    return rounds;
}

} // namespace

void TestTelnetComPort::twoEndsAgreeAndCarryTheLine() {
    T client(T::TRole::Client);
    T server(T::TRole::Server);
    QVERIFY(Settle(client, server, client.Greeting(), server.Greeting()) < 10);
    QVERIFY(client.ComPortAgreed() && server.ComPortAgreed());
    QVERIFY(client.BinaryIn() && server.BinaryIn());

    // Every byte value, CR and 0xFF among them, both ways.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    all += Bytes({255, 255, 13, 0, 13, 10});
    QByteArray received;
    server.Receive(client.Encode(all), received);
    QCOMPARE(received, all);
    received.clear();
    client.Receive(server.Encode(all), received);
    QCOMPARE(received, all);

    // The line's settings, in the data's way, arrive as commands only.
    received.clear();
    server.Receive(client.Encode("a") + T::LineSettings(19200, 8, 'E', 2, true, false) +
                       client.Encode("b"),
                   received);
    QCOMPARE(received, QByteArray("ab"));
    const QList<T::TReceivedCommand> commands = server.TakeCommands();
    QCOMPARE(commands.size(), 7);
    QCOMPARE(commands[0].Code, quint8(T::SetBaudRate));
    QCOMPARE(commands[0].Value, Bytes({0, 0, 0x4B, 0}));
    QCOMPARE(commands[2].Value, Bytes({3})); // even
    QCOMPARE(commands[3].Value, Bytes({2}));
    QCOMPARE(commands[5].Value, Bytes({T::kDtrOn}));
    QCOMPARE(commands[6].Value, Bytes({T::kRtsOff}));
    // A value byte of 0xFF is doubled inside the command and read back whole.
    server.Receive(T::BaudRate(0xFFFFFFFF), received);
    QCOMPARE(server.TakeCommands().value(0).Value, Bytes({255, 255, 255, 255}));
    QVERIFY(client.TakeReplies().isEmpty() && server.TakeReplies().isEmpty());
}

// What a client answers to a far end's negotiation, from the start.
void TestTelnetComPort::negotiation_data() {
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("echo asked: refused")
        << Bytes({T::kIac, T::kDo, 1}) << Bytes({T::kIac, T::kWont, 1});
    QTest::newRow("echo offered: refused")
        << Bytes({T::kIac, T::kWill, 1}) << Bytes({T::kIac, T::kDont, 1});
    QTest::newRow("binary offered twice: agreed once")
        << Bytes({T::kIac, T::kWill, 0, T::kIac, T::kWill, 0}) << Bytes({T::kIac, T::kDo, 0});
    QTest::newRow("an option off refused again: nothing")
        << Bytes({T::kIac, T::kWont, 3, T::kIac, T::kDont, 3}) << QByteArray();
    QTest::newRow("binary taken back: agreed")
        << Bytes({T::kIac, T::kWill, 0, T::kIac, T::kWont, 0})
        << Bytes({T::kIac, T::kDo, 0, T::kIac, T::kDont, 0});
    QTest::newRow("the com-port option asked of a client: it will")
        << Bytes({T::kIac, T::kDo, 44}) << Bytes({T::kIac, T::kWill, 44});
    QTest::newRow("the com-port option refused by the far end: nothing")
        << Bytes({T::kIac, T::kDont, 44}) << QByteArray();
    QTest::newRow("the com-port option offered to a client: refused")
        << Bytes({T::kIac, T::kWill, 44}) << Bytes({T::kIac, T::kDont, 44});
    QTest::newRow("other commands and a cut command: nothing")
        << Bytes({T::kIac, 241, T::kIac, 249, T::kIac, T::kDo}) << QByteArray();
}

void TestTelnetComPort::negotiation() {
    QFETCH(QByteArray, received);
    QFETCH(QByteArray, answer);
    T client(T::TRole::Client);
    QByteArray data;
    client.Receive(received, data);
    QCOMPARE(client.TakeReplies(), answer);
    QVERIFY(data.isEmpty());
    QCOMPARE(client.ComPortRefused(), received == Bytes({T::kIac, T::kDont, 44}));
}

void TestTelnetComPort::carriageReturnOutsideBinary() {
    T client(T::TRole::Client);
    // Before binary is agreed a CR goes out as CR NUL, and a far end's CR
    // NUL comes in as CR; a CR LF stays as it is.
    QCOMPARE(client.Encode(" RV\r"), QByteArray(" RV\r\0", 5));
    QByteArray data;
    client.Receive(QByteArray("V1.07\r\0a\r\nb", 11), data);
    QCOMPARE(data, QByteArray("V1.07\ra\r\nb"));
    // Once the far end sends binary, a NUL after CR is data.
    client.Receive(Bytes({T::kIac, T::kWill, 0}), data);
    data.clear();
    client.Receive(QByteArray("\r\0", 2), data);
    QCOMPARE(data, QByteArray("\r\0", 2));
    // This side sends binary once the far end agrees to it.
    client.Greeting();
    client.Receive(Bytes({T::kIac, T::kDo, 0}), data);
    QCOMPARE(client.Encode("\r"), QByteArray("\r"));
}

void TestTelnetComPort::endlessCommandStaysBounded() {
    T server(T::TRole::Server);
    QByteArray data;
    // A command that never ends holds no more than its limit, gives no data.
    server.Receive(Bytes({T::kIac, T::kSb, 44, T::SetBaudRate}), data);
    server.Receive(QByteArray(1 << 20, 'x'), data);
    QVERIFY(data.isEmpty());
    server.Receive(Bytes({T::kIac, T::kSe}), data);
    QVERIFY(server.TakeCommands().isEmpty()); // too long: dropped
    // A command cut by another command: the first ends, the second counts.
    server.Receive(Bytes({T::kIac, T::kSb, 44, T::SetDataSize, 8, T::kIac, T::kWill, 44}), data);
    QCOMPARE(server.TakeCommands().value(0).Value, Bytes({8}));
    QCOMPARE(server.TakeReplies(), Bytes({T::kIac, T::kDo, 44}));
    // A flood of commands not taken is bounded too.
    QByteArray flood;
    for (int i = 0; i < 10000; ++i)
        flood += T::Command(T::SetDataSize, "\x08");
    server.Receive(flood, data);
    QVERIFY(server.TakeCommands().size() <= 256);
    server.Receive("ok", data);
    QCOMPARE(data, QByteArray("ok"));
}
