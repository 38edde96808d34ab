/*
 * Tests TZuIOList, the list of points that decodes the controller's replies, on a small fixture of
 * plain boxes and lamps. A reply is a one-character point code followed by hex digits, or by text
 * for a text point. UnpackMsg stores the decoded value in every listed point with that code. The
 * tests cover the rules around decoding. A point whose write is waiting keeps its value until the
 * reply to its own write arrives. AddIO copies the list's change hook into the point, and adding a
 * point twice keeps its first position. The list's lock can be taken again on the same thread, so
 * handlers that run during a decode can decode again.
 */
#include "tst_pointlist.h"

#include "frames.h"
#include "plainpoints.h"
#include "tzubit.h"
#include "tzuiolist.h"

#include <QTest>

#include <map>

namespace {

// A small process image: a byte point "C" with eight lamps, words "a" and
// "A", a signed word "j" and the text point "V", each with a box.
struct ListFixture {
    // The list's hook is set before the points are added, because AddIO copies the hook into each
    // point as it is added. Changing it afterwards does not reach the points already in the list.
    ListFixture() : list(&owner) {
        list.OnIOChange = [this](TZuIO*) { ++changes; };
        Add("Inputs", 'C', IOType::sByte);
        Add("Temperatur", 'a', IOType::sWord);
        Add("Out1", 'A', IOType::sWord);
        Add("IntegratorIntern", 'j', IOType::SignsWord);
        Add("Version", 'V', IOType::sString);
        for (int n = 0; n < 8; ++n) {
            auto* bit = new TZuBit(points['C'], QStringLiteral("Bit%1").arg(n), n);
            bit->SetLed(&lamps[n]);
            points['C']->AddBit(bit);
            // Takes the hook that AddBit installed and wraps it, so that each bit event is counted
            // and then still passed on to the point.
            const TZuBit::TBitChangeEvent toPoint = bit->OnBitChange;
            bit->OnBitChange = [this, toPoint](TZuBit* s, int b, int v) {
                ++bitChanges;
                toPoint(s, b, v);
            };
            bits.append(bit);
        }
    }

    // `boxes[code]` creates the box inside the map. Nodes of a std::map do not move as more
    // entries are added, so the pointer passed to the point stays valid.
    void Add(const char* title, char code, IOType type) {
        auto* point =
            new TZuIO(&owner, QString::fromLatin1(title), code, type, IODir::In, &boxes[code]);
        list.AddIO(point);
        points[code] = point;
    }

    // The boxes and lamps outlive the points that show in them.
    std::map<char, TTextBox> boxes;
    TPlainLamp lamps[8];
    QObject owner;
    TZuIOList list;
    std::map<char, TZuIO*> points;
    QList<TZuBit*> bits;
    int changes = 0;
    int bitChanges = 0;
};

} // namespace

// Each row: reply text; then for the points touched, code -> value and shown
// text. Points not named keep their start value 0 and text "...".
void TestPointList::unpackMsg_data() {
    // Each row has the reply text, the codes of the points it should change, and the value and
    // text expected for each one. The same position in each list refers to the same point.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("codes");
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("empty") << QByteArray() << QByteArray() << QList<int>{} << QStringList{};
    QTest::newRow("byte 5A") << QByteArray("C5A") << QByteArray("C") << QList<int>{90}
                             << QStringList{"90"};
    QTest::newRow("word 0293") << QByteArray("a0293") << QByteArray("a") << QList<int>{659}
                               << QStringList{"659"};
    // 0xFFF6 is stored as 65526 but shown as -10, because a signed word point shows 65526 - 65536.
    QTest::newRow("signed FFF6") << QByteArray("jFFF6") << QByteArray("j") << QList<int>{65526}
                                 << QStringList{"-10"};
    // Only four hex digits are read: 0x1234 is 4660, and the trailing '5' is dropped.
    QTest::newRow("fifth digit ignored")
        << QByteArray("a12345") << QByteArray("a") << QList<int>{4660} << QStringList{"4660"};
    QTest::newRow("one digit") << QByteArray("a7") << QByteArray("a") << QList<int>{7}
                               << QStringList{"7"};
    QTest::newRow("lower-case digits")
        << QByteArray("a5a") << QByteArray("a") << QList<int>{90} << QStringList{"90"};
    QTest::newRow("upper-case code is another point")
        << QByteArray("A5A") << QByteArray("A") << QList<int>{90} << QStringList{"90"};
    QTest::newRow("code alone") << QByteArray("C") << QByteArray() << QList<int>{} << QStringList{};
    // A single character that is not a hex digit refuses the whole reply, so no point changes.
    QTest::newRow("non-hex digit")
        << QByteArray("C1G") << QByteArray() << QList<int>{} << QStringList{};
    QTest::newRow("sign is not a digit")
        << QByteArray("a-1") << QByteArray() << QList<int>{} << QStringList{};
    QTest::newRow("hex prefix is not a digit")
        << QByteArray("ax12") << QByteArray() << QList<int>{} << QStringList{};
    QTest::newRow("unknown code") << QByteArray("Z12") << QByteArray() << QList<int>{}
                                  << QStringList{};
    // For a text point, everything after the code becomes the shown text, decoded through the code
    // page, and the point's value becomes 0.
    QTest::newRow("text point") << QByteArray("VKolvo1.07") << QByteArray("V") << QList<int>{0}
                                << QStringList{"Kolvo1.07"};
    QTest::newRow("text point, nothing after")
        << QByteArray("V") << QByteArray("V") << QList<int>{0} << QStringList{""};
    QTest::newRow("text point, code page")
        << QByteArray("V\xe5\xe4\xf6") << QByteArray("V") << QList<int>{0}
        << QStringList{QString::fromUtf8("åäö")};
}

void TestPointList::unpackMsg() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, codes);
    QFETCH(QList<int>, values);
    QFETCH(QStringList, shown);

    ListFixture f;
    f.points['V']->UpdateWithNoEvent(3); // so that the text point's 0 is a change
    f.points['V']->Edit()->SetText(QStringLiteral("..."));
    f.list.UnpackMsg(text);
    // Every point in the fixture is checked. Points whose code the row does not name must keep
    // their start value and their "..." text.
    for (const auto& [code, point] : f.points) {
        const qsizetype at = codes.indexOf(code);
        const int startValue = code == 'V' ? 3 : 0;
        QCOMPARE(point->Value(), at < 0 ? startValue : values[at]);
        QCOMPARE(point->Edit()->Text(), at < 0 ? QStringLiteral("...") : shown[at]);
    }
    const int inputs = f.points['C']->Value();
    for (int n = 0; n < 8; ++n)
        QCOMPARE(f.bits[n]->Value(), (inputs >> n) & 1);
    // Decoding raises neither the point's change event nor a bit event, and it does not ask for a
    // write.
    QCOMPARE(f.changes, 0);
    QCOMPARE(f.bitChanges, 0);
    for (const auto& [code, point] : f.points)
        QCOMPARE(point->WriteRequest, false);
}

// A second point with the same code, a byte point with no box, shows that decoding does not stop
// at the first match. Both points get 0x102, and the byte point keeps the value as it is.
void TestPointList::everyMatchingPointIsDecoded() {
    ListFixture f;
    auto* twin =
        new TZuIO(&f.owner, QStringLiteral("Tvilling"), 'a', IOType::sByte, IODir::In, nullptr);
    f.list.AddIO(twin);
    f.list.UnpackMsg("a0102");
    QCOMPARE(f.points['a']->Value(), 0x102);
    QCOMPARE(twin->Value(), 0x102);
}

void TestPointList::removedPointIsNotDecoded() {
    ListFixture f;
    TZuIO* j = f.points['j'];
    f.list.UnpackMsg("j0005");
    // Remove returns true when the point was in the list. After that, replies no longer reach the
    // point, and it keeps the 5 it had before.
    QVERIFY(f.list.Items.Remove(j));
    f.list.UnpackMsg("jFFF6");
    QCOMPARE(j->Value(), 5);
    QCOMPARE(j->Edit()->Text(), QStringLiteral("5"));
    // Added again, it is last and decoded again.
    f.list.AddIO(j);
    QCOMPARE(f.list.Items.Snapshot().last(), j);
    QCOMPARE(f.list.Items.Count(), 5);
    f.list.UnpackMsg("jFFF6");
    QCOMPARE(j->Edit()->Text(), QStringLiteral("-10"));
}

// While WriteRequest is set, an ordinary read must not overwrite the user's value. The reply that
// UnpackMsg is told belongs to this point's own write is taken as what the controller kept.
void TestPointList::pointWithWaitingWriteKeepsItsValue() {
    ListFixture f;
    TZuIO* c = f.points['C'];
    c->SetValue(0x5A); // the user's value, its write waiting
    RequestWrite(*c);
    f.list.UnpackMsg("C07"); // the controller still has the old value
    QCOMPARE(c->Value(), 0x5A);
    // The second argument names the point whose write the reply answers. Because a different point
    // is named here, C's reply is treated as a read.
    f.list.UnpackMsg("C07", f.points['a']); // another point's write: still a read
    QCOMPARE(c->Value(), 0x5A);
    f.list.UnpackMsg("C1A", c); // the reply to its own write: what the controller kept
    QCOMPARE(c->Value(), 0x1A);
    c->WriteRequest = false; // written
    f.list.UnpackMsg("C07");
    QCOMPARE(c->Value(), 7);
}

// AddIO on a point already in the list adds no second entry and keeps the point first. It does
// give the point the list's current hook, so SetValue reaches `renewed` and not the fixture's
// counter.
void TestPointList::addTwiceKeepsFirstPositionAndRenewsHook() {
    ListFixture f;
    TZuIO* first = f.points['C'];
    int renewed = 0;
    f.list.OnIOChange = [&](TZuIO*) { ++renewed; };
    f.list.AddIO(first);
    const QList<TZuIO*> items = f.list.Items.Snapshot();
    QCOMPARE(items.size(), 5);
    QCOMPARE(items.first(), first);
    QCOMPARE(items.count(first), 1);
    first->SetValue(1);
    QCOMPARE(renewed, 1);
    QCOMPARE(f.changes, 0);
}

// Once the list's hook is cleared, points added earlier still hold their copy and count the
// change. A point added afterwards gets the empty hook, so its SetValue counts nothing.
void TestPointList::hookIsCopiedWhenAdded() {
    ListFixture f;
    f.list.OnIOChange = nullptr;
    f.points['a']->SetValue(9);
    QCOMPARE(f.changes, 1); // the old hook stayed with the point
    auto* late =
        new TZuIO(&f.owner, QStringLiteral("Sen"), 'q', IOType::sWord, IODir::In, nullptr);
    f.list.AddIO(late);
    late->SetValue(3);
    QCOMPARE(f.changes, 1);
}

// A poll step holds the list while the reply is decoded, and handlers run
// inside it lock the list again; the same thread must get through.
void TestPointList::locksAreReentrant() {
    // The handler on 'a' locks the list again from inside the outer lock, reads its size and
    // decodes another reply. If the lock were not re-entrant on the same thread, this would
    // deadlock.
    ListFixture f;
    int seenCount = -1;
    f.points['a']->OnIOChange = [&](TZuIO*) {
        TThreadList<TZuIO>::Locked again(f.list.Items);
        seenCount = int(again->size());
        // This nested decode runs after the outer "C5A" decode. It leaves C at 1, so bit 0 is 1
        // and bit 1 is 0.
        f.list.UnpackMsg("C01");
    };
    {
        TThreadList<TZuIO>::Locked items(f.list.Items);
        f.list.UnpackMsg("C5A");
        f.points['a']->SetValue(1);
    }
    QCOMPARE(seenCount, 5);
    QCOMPARE(f.points['C']->Value(), 1);
    QCOMPARE(f.bits[0]->Value(), 1);
    QCOMPARE(f.bits[1]->Value(), 0);
}

// Each row gives hex digits and the value HexWord should return. The rows cover upper and lower
// case, one to four digits, and refusal of empty text, five digits, blanks, NUL and bytes above
// ASCII.
void TestPointList::hexWord_data() {
    QTest::addColumn<QByteArray>("digits");
    QTest::addColumn<int>("value"); // -1: refused
    QTest::newRow("empty") << QByteArray() << -1;
    QTest::newRow("FFFF") << QByteArray("FFFF") << 65535;
    QTest::newRow("ffff") << QByteArray("ffff") << 65535;
    QTest::newRow("0") << QByteArray("0") << 0;
    QTest::newRow("five digits") << QByteArray("12345") << -1;
    QTest::newRow("blank") << QByteArray(" 1") << -1;
    QTest::newRow("NUL") << QByteArray("1\0", 2) << -1;
    QTest::newRow("high byte") << QByteArray("\xc6") << -1;
}

void TestPointList::hexWord() {
    QFETCH(QByteArray, digits);
    QFETCH(int, value);
    // `value_or(-1)` turns a refusal into the table's -1.
    const std::optional<int> parsed = HexWord(digits);
    QCOMPARE(parsed.value_or(-1), value);
}
