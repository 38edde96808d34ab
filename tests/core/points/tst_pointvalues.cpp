/*
 * Tests a single TZuIO point and its bits through a plain box and plain lamps. SetValue stores the
 * value, refreshes the box, drives the bits of a byte point, and raises the change event only when
 * the stored value differs. UpdateWithNoEvent does the same without any event. A scale maps raw
 * values to shown values: ScaleValue rounds the product up to hundredths for display, and
 * RawFromShown turns typed numbers back into raw values. Typing into the box and pressing Return
 * sends the text through ParseNumber under the current locale, and refused text brings back the
 * old text. Lamp clicks set or clear bits only on Out points.
 */
#include "tst_pointvalues.h"

#include "coresupport.h"
#include "numbertext.h"
#include "plainpoints.h"
#include "tzubit.h"
#include "tzuio.h"

#include <QTest>

// Qt Test columns need these enum types registered as metatypes before addColumn can use them.
Q_DECLARE_METATYPE(IOType)
Q_DECLARE_METATYPE(IODir)
Q_DECLARE_METATYPE(TMouseButton)

namespace {

// A point with its box, and optionally eight bits with lamps. Counts the
// change events.
struct PointFixture {
    // The point's parent is `owner`, and it is bound to `box`. When `withBits` is set, eight bits
    // are added, each bound to one lamp, with bit n at position n.
    explicit PointFixture(IOType type, double scale = 1.0, IODir direction = IODir::In,
                          bool withBits = false) {
        point = new TZuIO(&owner, QStringLiteral("Punkt"), 'P', type, direction, &box);
        point->Scale = scale;
        // The hook is set directly on the point with no list in between. It records the count and
        // the sender, so the tests can check that the event names this point.
        point->OnIOChange = [this](TZuIO* sender) {
            ++changes;
            lastSender = sender;
        };
        if (withBits) {
            for (int n = 0; n < 8; ++n) {
                auto* bit = new TZuBit(point, QStringLiteral("Bit%1").arg(n), n);
                bit->SetLed(&lamps[n]);
                point->AddBit(bit);
                // Count the bit's events on the way to the point.
                const TZuBit::TBitChangeEvent toPoint = bit->OnBitChange;
                bit->OnBitChange = [this, toPoint](TZuBit* s, int b, int v) {
                    ++bitChanges;
                    toPoint(s, b, v);
                };
                bits.append(bit);
            }
        }
    }

    // Types over the whole box and presses Return.
    void Type(const QString& text) {
        box.Type(text);
        box.Press(13);
    }

    // The box and lamps outlive the point.
    TTextBox box;
    TPlainLamp lamps[8];
    // Members are destroyed in reverse order of declaration. `owner` is destroyed before `box` and
    // `lamps`, which deletes its child point while its box and lamps still exist.
    QObject owner;
    TZuIO* point;
    QList<TZuBit*> bits;
    int changes = 0;
    int bitChanges = 0;
    TZuIO* lastSender = nullptr;
};

} // namespace

// Each row: type, scale, value before, argument; stored value, shown text, events.
void TestPointValues::setValue_data() {

    // Each row starts from `before` and calls SetValue with `argument`. An event is expected only
    // when the stored value changes.
    QTest::addColumn<IOType>("type");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("argument");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("events");

    QTest::newRow("word change") << IOType::sWord << 1.0 << 0 << 5 << 5 << "5" << 1;
    QTest::newRow("same value rewrites, no event")
        << IOType::sWord << 1.0 << 5 << 5 << 5 << "5" << 0;
    // For a word point, -1 is stored as its low 16 bits, 65535, but the box shows the argument as
    // it was given.
    QTest::newRow("word -1 stores 65535 shows -1")
        << IOType::sWord << 1.0 << 0 << -1 << 65535 << "-1" << 1;
    // 70000 - 65536 = 4464 is stored, while the box shows 70000.
    QTest::newRow("low 16 bits kept, argument shown")
        << IOType::sWord << 1.0 << 0 << 70000 << 4464 << "70000" << 1;
    QTest::newRow("same low bits, no event")
        << IOType::sWord << 1.0 << 4464 << 70000 << 4464 << "70000" << 0;
    // A byte point keeps 300 unchanged, with no reduction to eight bits.
    QTest::newRow("byte has no range check")
        << IOType::sByte << 1.0 << 0 << 300 << 300 << "300" << 1;
    QTest::newRow("signed word 65535 shows -1")
        << IOType::SignsWord << 1.0 << 0 << 65535 << 65535 << "-1" << 1;
    QTest::newRow("signed word -10") << IOType::SignsWord << 1.0 << 0 << -10 << 65526 << "-10" << 1;
    QTest::newRow("signed word 32767")
        << IOType::SignsWord << 1.0 << 0 << 32767 << 32767 << "32767" << 1;
    // A signed word point shows 32768 as 32768 - 65536 = -32768.
    QTest::newRow("signed word 32768")
        << IOType::SignsWord << 1.0 << 0 << 32768 << 32768 << "-32768" << 1;
    // 46 × 0.065536 = 3.014656, which rounds up to 3.02. 45 gives 2.94912, which rounds up to
    // 2.95.
    QTest::newRow("scaled 46") << IOType::sWord << 0.065536 << 0 << 46 << 46 << "3,02" << 1;
    QTest::newRow("scaled 45") << IOType::sWord << 0.065536 << 0 << 45 << 45 << "2,95" << 1;
    QTest::newRow("scaled 0") << IOType::sWord << 0.065536 << 7 << 0 << 0 << "0" << 1;
    QTest::newRow("scaled 152") << IOType::sWord << 0.065536 << 0 << 152 << 152 << "9,97" << 1;
    // 65535 × 0.065536 = 4294.90176, which rounds up to 4294.91.
    QTest::newRow("scaled 65535") << IOType::sWord << 0.065536 << 0 << 65535 << 65535 << "4294,91"
                                  << 1;
}

// The box is set to "old" before the call. This shows that SetValue rewrites the text even when
// the value is the same and no event is raised.
void TestPointValues::setValue() {
    QFETCH(IOType, type);
    QFETCH(double, scale);
    QFETCH(int, before);
    QFETCH(int, argument);
    QFETCH(int, stored);
    QFETCH(QString, shown);
    QFETCH(int, events);

    LocaleScope locale(SwedishLocale());
    PointFixture f(type, scale);
    f.point->UpdateWithNoEvent(before);
    f.box.SetText(QStringLiteral("old"));
    f.point->SetValue(argument);
    QCOMPARE(f.point->Value(), stored);
    QCOMPARE(f.box.Text(), shown);
    QCOMPARE(f.changes, events);
    if (events)
        QCOMPARE(f.lastSender, f.point);
}

// On an Out point with bits, a value, a value beyond a byte and a reset all pass without a point
// event, without a bit event and without asking for a write.
void TestPointValues::updateWithNoEventRaisesNothing() {
    LocaleScope locale(SwedishLocale());
    PointFixture f(IOType::sByte, 1.0, IODir::Out, true);
    f.point->UpdateWithNoEvent(0x5A);
    QCOMPARE(f.point->Value(), 0x5A);
    QCOMPARE(f.box.Text(), QStringLiteral("90"));
    f.point->UpdateWithNoEvent(70000); // stored as it is, not reduced
    QCOMPARE(f.point->Value(), 70000);
    QCOMPARE(f.box.Text(), QStringLiteral("70000"));
    f.point->UpdateWithNoEvent(0);
    QCOMPARE(f.changes, 0);
    QCOMPARE(f.bitChanges, 0);
    QCOMPARE(f.point->WriteRequest, false);
}

// The rounding up to hundredths, including scales that a double cannot hold
// exactly: a product that is a whole number of hundredths stays that number.
void TestPointValues::scaleValue_data() {
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("raw");
    QTest::addColumn<double>("scaled");

    // 46 × 0.065536 is 3.014656, and 45 × 0.065536 is 2.94912. Both round up to the next
    // hundredth.
    QTest::newRow("46 x 0.065536") << 0.065536 << 46 << 3.02;
    QTest::newRow("45 x 0.065536") << 0.065536 << 45 << 2.95;
    QTest::newRow("625 x 0.065536 is exactly 40.96") << 0.065536 << 625 << 40.96;
    QTest::newRow("3 x 0.1 is exactly 0.3") << 0.1 << 3 << 0.3;
    QTest::newRow("7 x 0.01 is exactly 0.07") << 0.01 << 7 << 0.07;
    QTest::newRow("1 x 0.001 rounds up") << 0.001 << 1 << 0.01;
    // -46 × 0.065536 = -3.014656. Rounding toward plus gives -3.01, not -3.02.
    QTest::newRow("negative rounds toward plus") << 0.065536 << -46 << -3.01;
    QTest::newRow("unscaled") << 1.0 << 123 << 123.0;
}

void TestPointValues::scaleValue() {
    QFETCH(double, scale);
    QFETCH(int, raw);
    QFETCH(double, scaled);
    // A point with no owner and no box is enough here, because ScaleValue only uses Scale.
    TZuIO point(nullptr, QStringLiteral("P"), 'P', IOType::sWord, IODir::In, nullptr);
    point.Scale = scale;
    QCOMPARE(point.ScaleValue(raw), scaled);
}

// Each row: locale, type, scale, typed text; stored value, shown text and
// events after Enter, starting from the value 7. A refused text brings back
// the text from before the edit.
void TestPointValues::typedValues_data() {
    // Each row starts from value 7, types the text and presses Return. A typed number is divided
    // by the scale, and its fraction is dropped toward zero: 12,7 becomes 12 and -0,9 becomes 0.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<IOType>("type");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("events");

    const IOType byte = IOType::sByte, word = IOType::sWord, sword = IOType::SignsWord;
    QTest::newRow("12,7 truncates to 12") << "sv" << byte << 1.0 << "12,7" << 12 << "12" << 1;
    QTest::newRow("point locale 12.7") << "en" << byte << 1.0 << "12.7" << 12 << "12" << 1;
    QTest::newRow("point in comma locale refused")
        << "sv" << byte << 1.0 << "12.7" << 7 << "7" << 0;
    QTest::newRow("comma in point locale refused")
        << "en" << byte << 1.0 << "12,7" << 7 << "7" << 0;
    // 3 / 0.065536 ≈ 45.78, so 45 is stored, and 45 is shown as 2,95.
    QTest::newRow("scaled 3 stores 45") << "sv" << word << 0.065536 << "3" << 45 << "2,95" << 1;
    // 10 / 0.065536 ≈ 152.59, so 152 is stored and shown as 9,97.
    QTest::newRow("scaled 10 stores 152") << "sv" << word << 0.065536 << "10" << 152 << "9,97" << 1;
    QTest::newRow("scaled 40,96 stores 625")
        << "sv" << word << 0.065536 << "40,96" << 625 << "40,96" << 1;
    QTest::newRow("0,3 at scale 0,1 stores 3") << "sv" << word << 0.1 << "0,3" << 3 << "0,3" << 1;
    QTest::newRow("point locale scaled")
        << "en" << word << 0.065536 << "9.97" << 152 << "9.97" << 1;
    QTest::newRow("word -1") << "sv" << word << 1.0 << "-1" << 65535 << "-1" << 1;
    QTest::newRow("signed -10") << "sv" << sword << 1.0 << "-10" << 65526 << "-10" << 1;
    // A signed word point stores 40000 but shows it as 40000 - 65536 = -25536.
    QTest::newRow("signed 40000 wraps")
        << "sv" << sword << 1.0 << "40000" << 40000 << "-25536" << 1;
    // A word point stores 70000 as 4464 but shows the typed 70000, as SetValue does.
    QTest::newRow("no range check") << "sv" << word << 1.0 << "70000" << 4464 << "70000" << 1;
    QTest::newRow("negative fraction to zero") << "sv" << word << 1.0 << "-0,9" << 0 << "0" << 1;
    QTest::newRow("exponent") << "sv" << word << 1.0 << "1E3" << 1000 << "1000" << 1;
    QTest::newRow("blanks around") << "sv" << word << 1.0 << " 12 " << 12 << "12" << 1;
    QTest::newRow("same value, no event") << "sv" << word << 1.0 << "7" << 7 << "7" << 0;
    QTest::newRow("letters undone") << "sv" << word << 1.0 << "abc" << 7 << "7" << 0;
    QTest::newRow("trailing letters undone") << "sv" << word << 1.0 << "12x" << 7 << "7" << 0;
    QTest::newRow("blank inside undone") << "sv" << word << 1.0 << "1 2" << 7 << "7" << 0;
    QTest::newRow("empty undone") << "sv" << word << 1.0 << "" << 7 << "7" << 0;
    // 1E30 parses as a number but does not fit an integer, so the text is refused and the old text
    // comes back.
    QTest::newRow("beyond any integer undone") << "sv" << word << 1.0 << "1E30" << 7 << "7" << 0;
}

// Runs each row under its locale's scope, because the box's text is parsed under the default
// locale.
void TestPointValues::typedValues() {
    QFETCH(QString, locale);
    QFETCH(IOType, type);
    QFETCH(double, scale);
    QFETCH(QString, typed);
    QFETCH(int, stored);
    QFETCH(QString, shown);
    QFETCH(int, events);

    LocaleScope scope(LocaleNamed(locale));
    PointFixture f(type, scale);
    f.point->UpdateWithNoEvent(7);
    f.Type(typed);
    QCOMPARE(f.point->Value(), stored);
    QCOMPARE(f.box.Text(), shown);
    QCOMPARE(f.changes, events);
}

void TestPointValues::shownScaledValuesReadBackUnchanged_data() {
    QTest::addColumn<QString>("locale");
    QTest::newRow("Swedish") << "sv";
    QTest::newRow("point") << "en";
}

// Leaving a box unchanged must never write: every raw value, shown and read
// back through the box, gives itself again.
void TestPointValues::shownScaledValuesReadBackUnchanged() {
    // This relies on the shown value being rounded up to hundredths while a typed value drops its
    // fraction. Together they must lead each of the 65536 raw values back to itself under both
    // locales.
    QFETCH(QString, locale);
    LocaleScope scope(LocaleNamed(locale));
    PointFixture f(IOType::sWord, 0.065536);
    for (int raw = 0; raw <= 65535; ++raw) {
        f.point->UpdateWithNoEvent(raw);
        // As if the user typed the shown text again.
        const QString shown = f.box.Text();
        const std::optional<double> number = ParseNumber(shown);
        // When parsing fails, `back` is empty, so it differs from `raw` and the loop reports -1.
        const std::optional<int> back = number ? f.point->RawFromShown(*number) : std::nullopt;
        if (back != raw)
            QFAIL(qPrintable(QStringLiteral("raw %1 shown as %2 read back as %3")
                                 .arg(raw)
                                 .arg(shown)
                                 .arg(back.value_or(-1))));
    }
}

// For text and bit points, SetValue stores the value and raises the event but leaves the box's
// text alone. Typing into the box changes nothing.
void TestPointValues::textAndBitPointsIgnoreTheBox() {
    for (IOType type : {IOType::sString, IOType::sBit}) {
        PointFixture f(type);
        f.point->SetValue(42);
        QCOMPARE(f.box.Text(), QStringLiteral("..."));
        QCOMPARE(f.point->Value(), 42);
        QCOMPARE(f.changes, 1);
        f.Type(QStringLiteral("7"));
        QCOMPARE(f.point->Value(), 42); // EditExit does nothing
        QCOMPARE(f.changes, 1);
    }
    PointFixture text(IOType::sString);
    // UpdateWithNoEvent shows TextValue in the box for a text point, whatever the number passed.
    text.point->TextValue = QStringLiteral("V1.07");
    text.point->UpdateWithNoEvent(0);
    QCOMPARE(text.box.Text(), QStringLiteral("V1.07"));
}

// Each row: direction, value before, bit clicked, button; value after, events.
void TestPointValues::lampClicks_data() {
    // Each row clicks one lamp with one button. On an Out point, the left button sets the bit, and
    // the right or middle button clears it. An In point ignores every click. A click that leaves
    // the value unchanged raises no event.
    QTest::addColumn<IODir>("direction");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("bit");
    QTest::addColumn<TMouseButton>("button");
    QTest::addColumn<int>("after");
    QTest::addColumn<int>("events");

    // Setting bit 2 of 1 gives 1 | 4 = 5.
    QTest::newRow("left on bit 2 of 1 gives 5") << IODir::Out << 1 << 2 << TMouseButton::mbLeft << 5 << 1;
    QTest::newRow("left on a set bit does nothing")
        << IODir::Out << 1 << 0 << TMouseButton::mbLeft << 1 << 0;
    QTest::newRow("right on a clear bit does nothing")
        << IODir::Out << 1 << 3 << TMouseButton::mbRight << 1 << 0;
    // Clearing bit 3 of 0x88 gives 0x80. Clearing bit 7 of 0x88, as in the next row, gives 0x08.
    QTest::newRow("right clears") << IODir::Out << 0x88 << 3 << TMouseButton::mbRight << 0x80 << 1;
    QTest::newRow("middle clears") << IODir::Out << 0x88 << 7 << TMouseButton::mbMiddle << 0x08 << 1;
    QTest::newRow("skruv: left on bit 3 of 0 gives 8")
        << IODir::Out << 0 << 3 << TMouseButton::mbLeft << 8 << 1;
    QTest::newRow("In point, left") << IODir::In << 0 << 2 << TMouseButton::mbLeft << 0 << 0;
    QTest::newRow("In point, right") << IODir::In << 0xFF << 2 << TMouseButton::mbRight << 0xFF << 0;
    QTest::newRow("In point, middle") << IODir::In << 0xFF << 0 << TMouseButton::mbMiddle << 0xFF << 0;
}

void TestPointValues::lampClicks() {
    QFETCH(IODir, direction);
    QFETCH(int, before);
    QFETCH(int, bit);
    QFETCH(TMouseButton, button);
    QFETCH(int, after);
    QFETCH(int, events);

    PointFixture f(IOType::sByte, 1.0, direction, true);
    f.point->UpdateWithNoEvent(before);
    f.lamps[bit].Click(button);
    QCOMPARE(f.point->Value(), after);
    QCOMPARE(f.changes, events);
    // After the click, the box shows the new value, and each bit and lamp matches its bit of that
    // value.
    QCOMPARE(f.box.Text(), QString::number(after));
    for (int n = 0; n < 8; ++n) {
        QCOMPARE(f.bits[n]->Value(), (after >> n) & 1);
        QCOMPARE(f.lamps[n].On, ((after >> n) & 1) != 0);
    }
}

void TestPointValues::bitsFollowByteValue() {
    PointFixture f(IOType::sByte, 1.0, IODir::In, true);
    auto* bare = new TZuBit(f.point, QStringLiteral("UtanLampa"), 9); // no lamp
    f.point->AddBit(bare);
    // 0x25A in binary is 10 0101 1010. Bits 0 to 7 give the table below, and bit 9 is 1. A bit
    // with no lamp still follows the value, even beyond the eighth bit.
    f.point->SetValue(0x25A);
    QCOMPARE(f.point->Value(), 0x25A);
    const int expected[] = {0, 1, 0, 1, 1, 0, 1, 0};
    for (int n = 0; n < 8; ++n)
        QCOMPARE(f.bits[n]->Value(), expected[n]);
    QCOMPARE(bare->Value(), 1);
    QCOMPARE(f.changes, 1); // the bits' own events find the value in place
    QVERIFY(f.lamps[1].On);
    QVERIFY(!f.lamps[0].On);
    f.point->UpdateWithNoEvent(0);
    QCOMPARE(bare->Value(), 0);
}

// Bits added to a word point do not follow the point's value, from either SetValue or
// UpdateWithNoEvent.
void TestPointValues::bitsOfOtherTypesAreNotDriven() {
    PointFixture f(IOType::sWord, 1.0, IODir::Out);
    auto* bit = new TZuBit(f.point, QStringLiteral("B"), 0);
    f.point->AddBit(bit);
    f.point->SetValue(1);
    f.point->UpdateWithNoEvent(3);
    QCOMPARE(bit->Value(), 0);
}

// ReadOnly follows the point's direction: true for an In point and false for an Out point. Adding
// the same bit twice keeps one entry. The lamp's mouse handler is bound even on an In point, and
// clicks then do nothing, as the lamp click rows for In points show.
void TestPointValues::addBitOnceAndBindsReadOnlyLamps() {
    PointFixture f(IOType::sByte, 1.0, IODir::In);
    TPlainLamp& lamp = f.lamps[0];
    auto* bit = new TZuBit(f.point, QStringLiteral("B"), 1);
    QCOMPARE(bit->ReadOnly, true);
    bit->SetLed(&lamp);
    f.point->AddBit(bit);
    f.point->AddBit(bit);
    QCOMPARE(f.point->Bits.Count(), 1);
    QVERIFY(bool(lamp.OnMouseDown)); // bound although the bit is read-only
    QCOMPARE(bit->ReadOnly, true);

    PointFixture out(IOType::sByte, 1.0, IODir::Out);
    auto* outBit = new TZuBit(out.point, QStringLiteral("B"), 1);
    out.point->AddBit(outBit);
    QCOMPARE(outBit->ReadOnly, false);
}

