#include "tst_corepoints.h"

#include "coresupport.h"
#include "plainpoints.h"
#include "tprocessimage.h"
#include "tzubit.h"
#include "tzuio.h"
#include "tzuiolist.h"

#include <QTest>

namespace {

// A scaled word point with a box, or a byte point with eight lamps.
struct CorePoint {
    explicit CorePoint(IOType type, double scale = 1.0) {
        point = new TZuIO(&owner, QStringLiteral("Punkt"), 'P', type, IODir::Out, &box);
        point->Scale = scale;
        point->OnIOChange = [this](TZuIO*) { ++changes; };
        if (type == IOType::sByte) {
            for (int n = 0; n < 8; ++n) {
                auto* bit = new TZuBit(point, QStringLiteral("Bit%1").arg(n), n);
                bit->SetLed(&lamps[n]);
                point->AddBit(bit);
            }
        }
    }
    QString Lamps() const {
        QString on;
        for (const TPlainLamp& lamp : lamps)
            on += lamp.On ? u'1' : u'0';
        return on;
    }

    QObject owner;
    TTextBox box;
    TPlainLamp lamps[8];
    TZuIO* point = nullptr;
    int changes = 0;
};

} // namespace

// A value from the controller and a local one both reach the box and the
// lamps; only the local one raises the change event.
void TestCorePoints::valuesReachBoxAndLamps() {
    CorePoint byte(IOType::sByte);
    QCOMPARE(byte.box.Point, byte.point);
    byte.point->UpdateWithNoEvent(0x5A);
    QCOMPARE(byte.box.Text(), QStringLiteral("90"));
    QCOMPARE(byte.Lamps(), QStringLiteral("01011010"));
    QCOMPARE(byte.changes, 0);
    byte.point->SetValue(0x0F);
    QCOMPARE(byte.box.Text(), QStringLiteral("15"));
    QCOMPARE(byte.Lamps(), QStringLiteral("11110000"));
    QCOMPARE(byte.changes, 1);
}

void TestCorePoints::typingThroughThePlainBox_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("changes");
    // The box then shows the steps in seconds, rounded up to hundredths.
    QTest::newRow("seconds into steps") << "10" << 152 << "9,97" << 1;
    QTest::newRow("decimal comma") << "0,5" << 7 << "0,46" << 1;
    QTest::newRow("not a number: undone") << "1x2" << 0 << "0" << 0;
    QTest::newRow("the text put there: nothing") << "0" << 0 << "0" << 0;
}

// Typing and Return convert the text as the window's box does; text that
// is not a number goes back to what the box showed.
void TestCorePoints::typingThroughThePlainBox() {
    QFETCH(QString, typed);
    QFETCH(int, value);
    QFETCH(QString, shown);
    QFETCH(int, changes);
    LocaleScope swedish(SwedishLocale());
    CorePoint word(IOType::sWord, 0.065536);
    word.point->UpdateWithNoEvent(0);
    word.box.Type(typed);
    word.box.Press(13);
    QCOMPARE(word.point->Value(), value);
    QCOMPARE(word.box.Text(), shown);
    QCOMPARE(word.changes, changes);
}

// A reply while the user types leaves the user's text; Escape then shows
// the latest value and writes nothing.
void TestCorePoints::controllerValueWaitsForTheUser() {
    CorePoint word(IOType::sWord);
    word.point->UpdateWithNoEvent(5);
    word.box.Type(QStringLiteral("12"));
    QVERIFY(word.point->UserEditing());
    word.point->UpdateWithNoEvent(7);
    QCOMPARE(word.box.Text(), QStringLiteral("12"));
    QCOMPARE(word.point->Value(), 7);
    word.point->EditCancel();
    QCOMPARE(word.box.Text(), QStringLiteral("7"));
    QCOMPARE(word.changes, 0);
}

// The whole register map without a window: every point and bit, and a
// reply for each point decoded into it.
// A reply repeating the value shown needs no new text, unless what the text
// was made from has changed since.
void TestCorePoints::repeatedValueFollowsWhatChanged_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("shown");
    QTest::newRow("nothing") << QString() << QStringLiteral("5");
    QTest::newRow("scale") << QStringLiteral("scale") << QStringLiteral("10");
    QTest::newRow("box written by another") << QStringLiteral("box") << QStringLiteral("5");
    QTest::newRow("typed and escaped") << QStringLiteral("escape") << QStringLiteral("5");
}

void TestCorePoints::repeatedValueFollowsWhatChanged() {
    QFETCH(QString, change);
    QFETCH(QString, shown);
    CorePoint word(IOType::sWord);
    word.point->UpdateWithNoEvent(5);
    QCOMPARE(word.box.Text(), QStringLiteral("5"));
    if (change == u"scale") {
        word.point->Scale = 2.0;
    } else if (change == u"box") {
        word.box.SetText(QStringLiteral("77"));
    } else if (change == u"escape") {
        word.box.Type(QStringLiteral("9"));
        word.box.Press(27);
        word.box.Leave();
    }
    word.point->UpdateWithNoEvent(5);
    QCOMPARE(word.box.Text(), shown);
}

void TestCorePoints::imageWithoutWindowDecodesReplies() {
    QObject owner;
    TProcessImage image(&owner, {});
    QCOMPARE(image.Points().size(), 44);
    QCOMPARE(image.AllBits().size(), 37);
    QStringList wrong;
    for (TZuIO* point : image.Points()) {
        if (point->Type() == IOType::sString)
            continue;
        image.IOList()->UnpackMsg(QByteArray(1, point->MsgCode()) + "2A");
        if (point->Value() != 0x2A || point->Edit())
            wrong << point->Title();
    }
    QCOMPARE(wrong, QStringList());
    QCOMPARE(image.Bit(QStringLiteral("Out1"), 3)->Value(), 1); // 0x2A has bit 3
}

// The point list holds the controller's points in the table's order, which
// is the round-robin order of the poll; the scanned ones are read again and
// again from the start, and every point waits for its first read.
void TestCorePoints::pointListInScanOrder() {
    QObject owner;
    TProcessImage image(&owner, {});
    QByteArray codes;
    QByteArray scanned;
    for (TZuIO* point : image.IOList()->Items.Snapshot()) {
        codes += point->MsgCode();
        if (point->AutoScan)
            scanned += point->MsgCode();
        QVERIFY(point->UpdateRequest);
        QVERIFY(!point->WriteRequest);
        QCOMPARE(point->parent(), &owner);
    }
    QCOMPARE(codes, QByteArray("CADeZGHIJMNQOP65STR9XLBEFYKU123478abcdVfghij"));
    QCOMPARE(image.Points(), image.IOList()->Items.Snapshot());
    QCOMPARE(scanned, QByteArray("CADeZ6LFY7afj"));
    // The PortC bits in the order of the table: Flakt (bit 2) before Wdog (bit 0).
    const QList<TZuBit*> portC = image.PointOfCode('e')->Bits.Snapshot();
    QCOMPARE(portC[0]->IOName(), QStringLiteral("Flakt"));
    QCOMPARE(portC[1]->IOName(), QStringLiteral("Wdog"));
}
