/*
 * Tests how Registers answers read and write requests. A reply is a space, the code, then hex and
 * CR: two digits for a byte point and four for a word point. A text point echoes its string
 * instead. Writes store the value masked to the point's width, or sign-extended for a signed word,
 * and answer as a later read would. Unknown codes get no answer and hold 0. The version string
 * decides whether point 'j' exists, and ScaledFromSeconds turns seconds into raw units.
 */
#include "tst_registers.h"

#include "registers.h"

#include <QTest>

// Reads on a fresh Registers show the values it starts with.
void TestRegisters::reads_data() {
    QTest::addColumn<char>("code");
    QTest::addColumn<QByteArray>("reply");

    QTest::newRow("byte point, two digits") << 'K' << QByteArray(" K03\r");
    QTest::newRow("byte mask") << 'g' << QByteArray(" g1F\r");
    QTest::newRow("word point, four digits") << 'U' << QByteArray(" U02A8\r");
    QTest::newRow("scaled word") << 'M' << QByteArray(" M0098\r");
    QTest::newRow("signed word") << 'j' << QByteArray(" j0000\r");
    QTest::newRow("text") << 'V' << QByteArray(" V1.07\r");
    QTest::newRow("digit code") << '5' << QByteArray(" 50098\r");
}

void TestRegisters::reads() {
    QFETCH(char, code);
    QFETCH(QByteArray, reply);
    Registers registers;
    QCOMPARE(registers.Handle({RequestKind::Read, code, 0}), std::optional<QByteArray>(reply));
}

void TestRegisters::writes_data() {
    QTest::addColumn<char>("code");
    QTest::addColumn<int>("written");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("stored");

    QTest::newRow("byte") << 'A' << 0x1F << QByteArray(" A1F\r") << 0x1F;
    // A byte point keeps only the low 8 bits: 0x1234 is stored and answered as 0x34.
    QTest::newRow("byte keeps low 8 bits") << 'A' << 0x1234 << QByteArray(" A34\r") << 0x34;
    QTest::newRow("byte from one digit") << 'L' << 0x7 << QByteArray(" L07\r") << 7;
    // 0x02EE is 750 in decimal.
    QTest::newRow("word") << 'U' << 0x02EE << QByteArray(" U02EE\r") << 750;
    QTest::newRow("word from two digits") << 'a' << 0x23 << QByteArray(" a0023\r") << 0x23;
    QTest::newRow("word all ones") << 'i' << 0xFFFF << QByteArray(" iFFFF\r") << 0xFFFF;
    // A signed point reads 0xFB50 as two's complement: 64336 - 65536 = -1200.
    QTest::newRow("signed negative") << 'j' << 0xFB50 << QByteArray(" jFB50\r") << -1200;
    QTest::newRow("signed positive") << 'j' << 0x04B0 << QByteArray(" j04B0\r") << 1200;
    // A text point answers a write with its unchanged string, and its Value stays 0.
    QTest::newRow("text ignores writes") << 'V' << 0x12 << QByteArray(" V1.07\r") << 0;
}

void TestRegisters::writes() {
    QFETCH(char, code);
    QFETCH(int, written);
    QFETCH(QByteArray, reply);
    QFETCH(int, stored);
    Registers registers;
    const Request write{RequestKind::Write, code, quint16(written)};
    QCOMPARE(registers.Handle(write), std::optional<QByteArray>(reply));
    QCOMPARE(registers.Value(code), stored);
    // A read afterwards answers the same as the write did.
    QCOMPARE(registers.Handle({RequestKind::Read, code, 0}), std::optional<QByteArray>(reply));
}

void TestRegisters::modelValuesAreFormattedAsTheyAreHeld_data() {
    QTest::addColumn<char>("code");
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("reply");

    // Set stores the int as given; Reply prints only the point's width. So -1 prints as FFFF,
    // 0x12345 as 2345, and 0x10A as 0A.
    QTest::newRow("signed word below zero") << 'j' << -1 << QByteArray(" jFFFF\r");
    QTest::newRow("signed word lower limit") << 'j' << -1200 << QByteArray(" jFB50\r");
    QTest::newRow("word over 16 bits") << 'a' << 0x12345 << QByteArray(" a2345\r");
    QTest::newRow("byte over 8 bits") << 'X' << 0x10A << QByteArray(" X0A\r");
}

void TestRegisters::modelValuesAreFormattedAsTheyAreHeld() {
    QFETCH(char, code);
    QFETCH(int, value);
    QFETCH(QByteArray, reply);
    Registers registers;
    registers.Set(code, value);
    QCOMPARE(registers.Reply(code), reply);
}

void TestRegisters::unknownCodesGetNoAnswer_data() {
    QTest::addColumn<char>("code");
    // Each unknown code gets its own row, named by that code.
    for (char code : {'q', 'z', 'k', 'W', 'r', '0', '~', '#'})
        QTest::newRow(QByteArray(1, code).constData()) << code;
}

void TestRegisters::unknownCodesGetNoAnswer() {
    QFETCH(char, code);
    Registers registers;
    QVERIFY(!registers.Handle({RequestKind::Read, code, 0}));
    QVERIFY(!registers.Handle({RequestKind::Write, code, 0x12}));
    // A refused write leaves the value at 0.
    QCOMPARE(registers.Value(code), 0);
}

void TestRegisters::versionDecidesIntegratorPoint_data() {
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<bool>("knowsJ");

    // Versions compare as numbers with two decimals, so "1.1" is 1.10 and "1.0" is 1.00. Point 'j'
    // exists from 1.07 on, and a version that does not parse counts as new.
    QTest::newRow("1.07") << QByteArray("1.07") << true;
    QTest::newRow("1.06") << QByteArray("1.06") << false;
    QTest::newRow("1.05") << QByteArray("1.05") << false;
    QTest::newRow("0.99") << QByteArray("0.99") << false;
    QTest::newRow("1.10") << QByteArray("1.10") << true;
    QTest::newRow("2.00") << QByteArray("2.00") << true;
    QTest::newRow("1.1 is 1.10") << QByteArray("1.1") << true;
    QTest::newRow("1.0 is 1.00") << QByteArray("1.0") << false;
    QTest::newRow("not a number counts as new") << QByteArray("beta") << true;
}

void TestRegisters::versionDecidesIntegratorPoint() {
    QFETCH(QByteArray, version);
    QFETCH(bool, knowsJ);
    Registers registers(version);
    QCOMPARE(registers.Handle({RequestKind::Read, 'j', 0}).has_value(), knowsJ);
    QCOMPARE(registers.Handle({RequestKind::Write, 'j', 5}).has_value(), knowsJ);
    QCOMPARE(registers.Handle({RequestKind::Read, 'V', 0}),
             std::optional<QByteArray>(" V" + version + "\r"));
    // The points next to it are there in every version.
    QVERIFY(registers.Handle({RequestKind::Read, 'i', 0}).has_value());
}

void TestRegisters::scaledTimes_data() {
    QTest::addColumn<double>("seconds");
    QTest::addColumn<int>("raw");

    // One unit is 0.065536 s and fractions are cut off: 10 s is 152.59 units, so 152; 180 s is
    // 2746.58, so 2746.
    QTest::newRow("10 s") << 10.0 << 152;
    QTest::newRow("one unit") << 0.065536 << 1;
    QTest::newRow("just under one unit") << 0.065 << 0;
    QTest::newRow("180 s") << 180.0 << 2746;
    QTest::newRow("zero") << 0.0 << 0;
}

void TestRegisters::scaledTimes() {
    QFETCH(double, seconds);
    QFETCH(int, raw);
    QCOMPARE(ScaledFromSeconds(seconds), raw);
}
