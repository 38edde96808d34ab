#include "tst_points.h"

#include "testsupport.h"
#include "tled.h"
#include "tledlamp.h"
#include "tlineeditbox.h"
#include "tzubit.h"
#include "tzuio.h"

#include <QClipboard>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>

namespace {

// A point on a window with its edit box (a real QLineEdit), a second box to move the focus to,
// and optionally eight bits with lamps. Counts the change events.
struct PointFixture {
    explicit PointFixture(IOType type, double scale = 1.0, IODir direction = IODir::In,
                          bool withBits = false) {
        edit = new QLineEdit(&window);
        other = new QLineEdit(&window);
        other->move(0, 40);
        edit->setText(QStringLiteral("..."));
        point = new TZuIO(&window, QStringLiteral("Punkt"), 'P', type, direction,
                          TLineEditBox::Of(edit));
        point->Scale = scale;
        point->OnIOChange = [this](TZuIO*) { ++changes; };
        if (withBits) {
            for (int n = 0; n < 8; ++n) {
                auto* led = new TLed(&window);
                led->move(20 * n, 80);
                auto* bit = new TZuBit(point, QStringLiteral("Bit%1").arg(n), n);
                bit->SetLed(TLedLamp::Of(led));
                point->AddBit(bit);
                leds.append(led);
                bits.append(bit);
            }
        }
    }

    // Types over the whole box and presses `key`.
    void Type(const QString& text, Qt::Key key = Qt::Key_Return) {
        edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            QTest::keyClicks(edit, text);
        QTest::keyClick(edit, key);
    }

    QWidget window;
    QLineEdit* edit;
    QLineEdit* other;
    TZuIO* point;
    QList<TLed*> leds;
    QList<TZuBit*> bits;
    int changes = 0;
};

// Shows the fixture's window, active, with `value` in the box and the
// focus in it, as when the user has clicked into the box.
[[nodiscard]] bool FocusInBox(PointFixture& f, int value) {
    f.window.show();
    QApplication::setActiveWindow(&f.window);
    if (!QTest::qWaitForWindowActive(&f.window))
        return false;
    f.point->UpdateWithNoEvent(value);
    f.edit->setFocus(Qt::MouseFocusReason);
    return QTest::qWaitFor([&f] { return f.edit->hasFocus(); });
}

} // namespace

void TestPoints::enterAndReturnBothConvert() {
    LocaleScope scope(SwedishLocale());
    PointFixture f(IOType::sWord);
    f.Type(QStringLiteral("12"), Qt::Key_Enter);
    QCOMPARE(f.point->Value(), 12);
    f.Type(QStringLiteral("13"), Qt::Key_Return);
    QCOMPARE(f.point->Value(), 13);
    f.Type(QStringLiteral("14"), Qt::Key_Tab); // another key converts nothing
    QCOMPARE(f.point->Value(), 13);
    QCOMPARE(f.changes, 2);
}

void TestPoints::enterThenLeavingWritesOnce() {
    LocaleScope scope(SwedishLocale());
    PointFixture f(IOType::sWord, 0.065536);
    f.window.show();
    QApplication::setActiveWindow(&f.window);
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    f.edit->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(f.edit->hasFocus());

    f.Type(QStringLiteral("10"));
    QCOMPARE(f.point->Value(), 152);
    QCOMPARE(f.edit->text(), QStringLiteral("9,97"));
    f.other->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(f.other->hasFocus());
    QCOMPARE(f.point->Value(), 152);
    QCOMPARE(f.changes, 1);

    // Leaving the box after typing converts as Enter does.
    f.edit->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(f.edit->hasFocus());
    f.edit->selectAll();
    QTest::keyClicks(f.edit, QStringLiteral("3"));
    f.other->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(f.other->hasFocus());
    QCOMPARE(f.point->Value(), 45);
    QCOMPARE(f.changes, 2);
}

// The window's lamps as a byte point's bits: a click with each mouse button
// reaches the bit (the left one sets it, the others clear it), and each lamp
// shows its bit in the lamp's colours. Each row: value before, bit clicked,
// button; value after.
void TestPoints::lampClicks_data() {
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("bit");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<int>("after");

    QTest::newRow("left sets") << 1 << 2 << Qt::LeftButton << 5;
    QTest::newRow("right clears") << 0x88 << 3 << Qt::RightButton << 0x80;
    QTest::newRow("middle clears") << 0x88 << 7 << Qt::MiddleButton << 0x08;
}

void TestPoints::lampClicks() {
    QFETCH(int, before);
    QFETCH(int, bit);
    QFETCH(Qt::MouseButton, button);
    QFETCH(int, after);

    PointFixture f(IOType::sByte, 1.0, IODir::Out, true);
    f.point->UpdateWithNoEvent(before);
    QTest::mouseClick(f.leds[bit], button);
    QCOMPARE(f.point->Value(), after);
    QCOMPARE(f.changes, 1);
    QCOMPARE(f.edit->text(), QString::number(after));
    for (int n = 0; n < 8; ++n) {
        const bool on = ((after >> n) & 1) != 0;
        QCOMPARE(f.leds[n]->GetOn(), on);
        QCOMPARE(f.leds[n]->FillColor(), on ? clRed : clBtnFace);
    }
}

void TestPoints::laterPointTakesOverTheBox() {
    LocaleScope scope(SwedishLocale());
    PointFixture f(IOType::sWord);
    int secondChanges = 0;
    TZuIO second(nullptr, QStringLiteral("Andra"), 'Q', IOType::sWord, IODir::In,
                 TLineEditBox::Of(f.edit));
    second.OnIOChange = [&](TZuIO*) { ++secondChanges; };
    f.Type(QStringLiteral("21"));
    QCOMPARE(second.Value(), 21);
    QCOMPARE(secondChanges, 1);
    QCOMPARE(f.point->Value(), 0);
    QCOMPARE(f.changes, 0);
}

namespace {

// Plays a keystroke sequence into a box: plain characters are typed, and
// {End}, {Home}, {Left}, {Right}, {BS}, {Del}, {All}, {ShiftLeft}, {Undo},
// {Paste:text}, {Enter} and {Esc} are the keys and commands they name.
void Play(QLineEdit* edit, const QString& keys) {
    static const QRegularExpression token(QStringLiteral("\\{([A-Za-z]+)(?::([^}]*))?\\}|(.)"));
    const std::map<QString, std::pair<Qt::Key, Qt::KeyboardModifiers>> named{
        {QStringLiteral("End"), {Qt::Key_End, Qt::NoModifier}},
        {QStringLiteral("Home"), {Qt::Key_Home, Qt::NoModifier}},
        {QStringLiteral("Left"), {Qt::Key_Left, Qt::NoModifier}},
        {QStringLiteral("Right"), {Qt::Key_Right, Qt::NoModifier}},
        {QStringLiteral("BS"), {Qt::Key_Backspace, Qt::NoModifier}},
        {QStringLiteral("Del"), {Qt::Key_Delete, Qt::NoModifier}},
        {QStringLiteral("All"), {Qt::Key_A, Qt::ControlModifier}},
        {QStringLiteral("ShiftLeft"), {Qt::Key_Left, Qt::ShiftModifier}},
        {QStringLiteral("Undo"), {Qt::Key_Z, Qt::ControlModifier}},
        {QStringLiteral("Enter"), {Qt::Key_Return, Qt::NoModifier}},
        {QStringLiteral("Esc"), {Qt::Key_Escape, Qt::NoModifier}},
    };
    for (auto it = token.globalMatch(keys); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(3).isEmpty()) {
            QTest::keyClicks(edit, m.captured(3));
        } else if (m.captured(1) == QLatin1String("Paste")) {
            QGuiApplication::clipboard()->setText(m.captured(2));
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        } else {
            const auto& [key, modifiers] = named.at(m.captured(1));
            QTest::keyClick(edit, key, modifiers);
        }
    }
}

} // namespace

// The box starts at "12" (set by the program); each row is what the user
// does, ending with Enter. Text that is not a number returns the box to
// exactly "12", however it was edited, and nothing is written.
void TestPoints::undoReturnsTheTextFromBeforeTheEdit_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("events");
    QTest::newRow("delete, then type") << "{End}{BS}5x{Enter}"
                                       << "12" << 0;
    QTest::newRow("type over a selection") << "{All}abc{Enter}"
                                           << "12" << 0;
    QTest::newRow("delete from the front") << "{Home}{Del}{Del}q{Enter}"
                                           << "12" << 0;
    QTest::newRow("paste inside") << "{Home}{Right}{Paste:a b}{Enter}"
                                  << "12" << 0;
    QTest::newRow("select, type, move, delete") << "{End}{ShiftLeft}7{Home}x{End}{BS}{BS}{Enter}"
                                                << "12" << 0;
    QTest::newRow("emptied") << "{All}{BS}{Enter}"
                             << "12" << 0;
    QTest::newRow("Qt's own undo midway") << "{End}3{Undo}{BS}y{Enter}"
                                          << "12" << 0;
    QTest::newRow("a number is kept") << "{End}{BS}5{Enter}"
                                      << "15" << 1;
    QTest::newRow("a pasted number is kept") << "{All}{Paste:40}{Enter}"
                                             << "40" << 1;
}

void TestPoints::undoReturnsTheTextFromBeforeTheEdit() {
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QFETCH(int, events);
    LocaleScope scope(SwedishLocale());
    PointFixture f(IOType::sWord);
    f.point->SetValue(12);
    f.changes = 0;
    Play(f.edit, keys);
    QCOMPARE(f.edit->text(), shown);
    QCOMPARE(f.changes, events);
    QCOMPARE(f.point->Value(), shown.toInt());
    // Leaving the box afterwards writes nothing more.
    f.point->EditExit(f.edit);
    QCOMPARE(f.changes, events);
}

// Replies that bring the value the box shows already leave it as it is:
// the cursor and a selection where the user put them, no repaint.
void TestPoints::sameValueLeavesTheBoxAlone() {
    LocaleScope scope(SwedishLocale());
    PointFixture f(IOType::sWord);
    QVERIFY(FocusInBox(f, 1234));
    f.edit->setSelection(1, 2);
    QApplication::processEvents();
    const TEventCount paints(*f.edit, QEvent::Paint);
    for (int i = 0; i < 5; ++i) {
        f.point->UpdateWithNoEvent(1234);
        QApplication::processEvents();
    }
    QCOMPARE(f.edit->selectedText(), QStringLiteral("23"));
    QCOMPARE(paints.Count, 0);
    // Another value shows at once.
    f.point->UpdateWithNoEvent(99);
    QCOMPARE(f.edit->text(), QStringLiteral("99"));
}

// A reply for a box the user is typing in stores the value and drives the
// bits but leaves the text; the edit then ends as usual, and a box left
// untouched catches up with the latest value.
void TestPoints::replyWhileTypingLeavesTheText() {
    LocaleScope scope(SwedishLocale());
    PointFixture f(IOType::sByte, 1.0, IODir::In, true);
    QVERIFY(FocusInBox(f, 1));

    // Focus alone is no edit: replies still show.
    f.point->UpdateWithNoEvent(2);
    QCOMPARE(f.edit->text(), QStringLiteral("2"));

    Play(f.edit, QStringLiteral("{All}4"));
    f.point->UpdateWithNoEvent(3);
    QCOMPARE(f.edit->text(), QStringLiteral("4"));
    QCOMPARE(f.point->Value(), 3);
    QCOMPARE(f.bits[0]->Value(), 1);
    QCOMPARE(f.bits[1]->Value(), 1);
    Play(f.edit, QStringLiteral("0{Enter}"));
    QCOMPARE(f.point->Value(), 40);
    QCOMPARE(f.edit->text(), QStringLiteral("40"));
    QCOMPARE(f.changes, 1);

    // The shown text typed back while the controller changed the value is
    // the user's confirmation of it, and is written when the box is left.
    Play(f.edit, QStringLiteral("9"));
    f.point->UpdateWithNoEvent(8);
    Play(f.edit, QStringLiteral("{BS}"));
    QCOMPARE(f.edit->text(), QStringLiteral("40"));
    // A reply while the text is typed back is no reason to take it away.
    f.point->UpdateWithNoEvent(7);
    QCOMPARE(f.edit->text(), QStringLiteral("40"));
    f.other->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(f.other->hasFocus());
    QCOMPARE(f.edit->text(), QStringLiteral("40"));
    QCOMPARE(f.point->Value(), 40);
    QCOMPARE(f.changes, 2);
    // Leaving it again converts nothing more.
    f.edit->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(f.edit->hasFocus());
    f.point->UpdateWithNoEvent(8);
    QCOMPARE(f.edit->text(), QStringLiteral("8"));
    f.other->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(f.other->hasFocus());
    QCOMPARE(f.changes, 2);

    // Text that is not a number, typed while a reply came, gives the latest value.
    f.edit->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(f.edit->hasFocus());
    Play(f.edit, QStringLiteral("x"));
    f.point->UpdateWithNoEvent(9);
    Play(f.edit, QStringLiteral("{Enter}"));
    QCOMPARE(f.edit->text(), QStringLiteral("9"));
    QCOMPARE(f.changes, 2);

    // Without the focus the box follows every reply.
    f.other->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(f.other->hasFocus());
    f.edit->setText(QStringLiteral("77"));
    f.point->UpdateWithNoEvent(5);
    QCOMPARE(f.edit->text(), QStringLiteral("5"));
}

// Escape gives an edit up: the box returns to the program's text, or to the
// value that came from the controller during the edit, and nothing is
// written, neither then nor when the focus leaves.
void TestPoints::escapeCancelsTheEdit_data() {
    QTest::addColumn<bool>("replyDuringEdit");
    QTest::addColumn<QString>("shownAfter");
    QTest::newRow("no reply") << false << "4";
    QTest::newRow("a reply came") << true << "7";
}

void TestPoints::escapeCancelsTheEdit() {
    QFETCH(bool, replyDuringEdit);
    QFETCH(QString, shownAfter);
    LocaleScope scope(SwedishLocale());
    PointFixture f(IOType::sWord, 1.0, IODir::In, true);
    QVERIFY(FocusInBox(f, 4));
    Play(f.edit, QStringLiteral("{All}850"));
    if (replyDuringEdit)
        f.point->UpdateWithNoEvent(7);
    Play(f.edit, QStringLiteral("{Esc}"));
    QCOMPARE(f.edit->text(), shownAfter);
    Play(f.edit, QStringLiteral("{Enter}"));
    f.other->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(f.other->hasFocus());
    QCOMPARE(f.edit->text(), shownAfter);
    QCOMPARE(f.changes, 0);
    QCOMPARE(f.point->Value(), replyDuringEdit ? 7 : 4);
}
