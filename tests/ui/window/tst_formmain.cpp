#include "tst_formmain.h"

#include "taboutbox.h"
#include "tapdcomport.h"
#include "testsupport.h"
#include "tfiledialogs.h"
#include "tformmain.h"
#include "thelpwindow.h"
#include "tled.h"
#include "tledlamp.h"
#include "tlineeditbox.h"
#include "tprocessimage.h"
#include "ui_tformmain.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <functional>

namespace {

// The code characters of the point list, in the order of the controller's table.
const QByteArray kCodesInOrder = "CADeZGHIJMNQOP65STR9XLBEFYKU123478abcdVfghij";

QList<TZuIO*> ListedPoints(TFormMain& form) {
    return form.IOList()->Items.Snapshot();
}

TZuIO* PointOf(TFormMain& form, char code) {
    return form.Image().PointOfCode(code);
}

// The texts of the window's boxes and the states of its lamps.
struct WindowFace {
    explicit WindowFace(TFormMain& form)
        : Boxes(form.Form().TabSheet5->findChildren<QLineEdit*>()),
          Lamps(form.findChildren<TLed*>()) {}

    QStringList Texts() const {
        QStringList texts;
        for (QLineEdit* box : Boxes)
            texts << box->text();
        return texts;
    }
    QList<bool> Lit() const {
        QList<bool> lit;
        for (TLed* lamp : Lamps)
            lit << lamp->GetOn();
        return lit;
    }

    QList<QLineEdit*> Boxes;
    QList<TLed*> Lamps;
};

// Counts change events and keeps the hook that prepares writes.
struct ChangeCounter {
    explicit ChangeCounter(TFormMain& form) {
        for (TZuIO* point : form.Image().Points()) {
            point->OnIOChange = [this, &form](TZuIO* sender) {
                changed.append(sender->MsgCode());
                form.IOChange(sender);
            };
        }
    }
    QByteArray changed;
};

} // namespace

// A reply for each point in turn, every bit set: it changes its own box and
// the lamps of its own bits, and nothing else. At the end every box and bit
// lamp has been reached, so none is left unwired or wired to two points.
// Spot checks name the box and show the text for each kind of point.
void TestFormMain::aReplyForEachPointReachesItsBoxAndLamps() {
    LocaleScope scope(SwedishLocale());
    TFormMain form;
    WindowFace face(form);
    QSet<QObject*> reached;
    for (TZuIO* point : form.Image().Points()) {
        const QStringList texts = face.Texts();
        const QList<bool> lit = face.Lit();
        const QByteArray payload = point->Type() == IOType::sString ? "1.07"
                                   : point->Type() == IOType::sByte ? "FF"
                                                                    : "FFFF";
        form.IOList()->UnpackMsg(point->MsgCode() + payload);

        QList<QObject*> changed;
        for (qsizetype i = 0; i < texts.size(); ++i)
            if (face.Boxes[i]->text() != texts[i])
                changed << face.Boxes[i];
        for (qsizetype i = 0; i < lit.size(); ++i) {
            if (face.Lamps[i]->GetOn() != lit[i]) {
                QVERIFY2(face.Lamps[i]->GetOn(), qPrintable(face.Lamps[i]->objectName()));
                changed << face.Lamps[i];
            }
        }
        QList<QObject*> own;
        if (QLineEdit* box = TLineEditBox::LineEdit(*point))
            own << box;
        for (TZuBit* bit : point->Bits.Snapshot())
            own << TLedLamp::LedOf(bit->Led());
        QVERIFY2(QSet<QObject*>(changed.begin(), changed.end()) ==
                     QSet<QObject*>(own.begin(), own.end()),
                 qPrintable(point->Title()));
        QCOMPARE(changed.size(), own.size());
        for (QObject* control : own)
            QVERIFY2(!reached.contains(control), qPrintable(control->objectName()));
        reached.unite(QSet<QObject*>(own.begin(), own.end()));
    }
    QCOMPARE(reached.size(), face.Boxes.size() + face.Lamps.size() - 1); // not LedConnected
    QVERIFY(!reached.contains(form.Form().LedConnected));

    // Reply; box, its text.
    const struct {
        const char* reply;
        const char* box;
        const char* text;
    } spots[] = {
        {"M0098", "Edit7", "9,97"},               // T1: a time, raw units of 65,536 ms
        {"G0100", "EditTimer1", "16,78"},         // a running timer
        {"30010", "EditReduceringsTid", "1,05"},  // a parameter time
        {"a0258", "EditTemperatur", "600"},       // a plain word
        {"U0041", "EditTempSetpoint", "65"},      // the set point
        {"jFFF6", "EditIntegratorIntern", "-10"}, // a signed word
        {"c07", "EditPT", "7"},                   // a byte
        {"7ABCD", "EditDriftTid", "43981"},       // the counter
        {"VKolvo 2.00", "EditVersion", "Kolvo 2.00"},
    };
    for (const auto& spot : spots) {
        form.IOList()->UnpackMsg(spot.reply);
        QCOMPARE(form.findChild<QLineEdit*>(QLatin1String(spot.box))->text(),
                 QString::fromLatin1(spot.text));
    }
    // Lamps: the photo cell is bit 0 of the inputs, Skruv bit 3 of Out1,
    // the fan bit 2 and the watch dog bit 0 of PortC.
    form.IOList()->UnpackMsg("C01");
    form.IOList()->UnpackMsg("A08");
    form.IOList()->UnpackMsg("e04");
    QStringList lampsOn;
    for (const char* name : {"Led2", "Led3", "Led13", "Led12", "Led20", "Led25"})
        if (form.findChild<TLed*>(QLatin1String(name))->GetOn())
            lampsOn << QLatin1String(name);
    QCOMPARE(lampsOn, (QStringList{"Led2", "Led13", "Led20"}));
}

// Every lamp clicked in turn: an output's lamp lights its own bit with the
// left button and clears it with the others, and prepares the write of its
// point; an input's lamp does nothing, whatever the button.
void TestFormMain::eachWritableLampWritesItsBit() {
    TFormMain form;
    ChangeCounter counter(form);
    int writable = 0;
    for (TZuBit* bit : form.Image().AllBits()) {
        auto* point = static_cast<TZuIO*>(bit->parent());
        TLed* lamp = TLedLamp::LedOf(bit->Led());
        const int mask = 1 << bit->Bit();
        for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
            const bool lights = button == Qt::LeftButton;
            // The bit starts as the click would not leave it.
            const int before = lights ? 0x5A & ~mask : 0x5A | mask;
            for (TZuIO* each : form.Image().Points()) {
                each->UpdateWithNoEvent(before);
                each->WriteRequest = false;
            }
            counter.changed.clear();
            QTest::mouseClick(lamp, button);
            if (point->Direction() == IODir::In) {
                QCOMPARE(counter.changed, QByteArray());
                QCOMPARE(point->Value(), before);
                continue;
            }
            const int after = before ^ mask;
            QCOMPARE(point->Value(), after);
            QCOMPARE(counter.changed, QByteArray(1, point->MsgCode()));
            QCOMPARE(point->WriteMsg,
                     " W" + QByteArray(1, point->MsgCode()) +
                         QByteArray::number(after, 16).toUpper().rightJustified(2, '0') + "\r");
            QVERIFY(point->WriteRequest);
        }
        writable += point->Direction() == IODir::Out;
    }
    // Out1, Out2, PortC, the alarm register and the alarm mask.
    QCOMPARE(writable, 8 + 2 + 2 + 8 + 8);

    // Lamp, button, value of its point before; the frame written.
    const struct {
        const char* lamp;
        Qt::MouseButton button;
        int before;
        QByteArray frame;
    } spots[] = {
        {"Led13", Qt::LeftButton, 0, " WA08\r"},      // Skruv on
        {"Led23", Qt::RightButton, 0x0C, " Wf08\r"},  // a lit alarm cleared
        {"Led20", Qt::LeftButton, 1, " We05\r"},      // Fläkt on beside the watch dog
        {"Led37", Qt::MiddleButton, 0xFF, " Wg7F\r"}, // the last mask bit off
    };
    for (const auto& spot : spots) {
        auto* lamp = form.findChild<TLed*>(QLatin1String(spot.lamp));
        TZuBit* bit = nullptr;
        for (TZuBit* candidate : form.Image().AllBits())
            if (TLedLamp::LedOf(candidate->Led()) == lamp)
                bit = candidate;
        auto* point = static_cast<TZuIO*>(bit->parent());
        point->UpdateWithNoEvent(spot.before);
        QTest::mouseClick(lamp, spot.button);
        QCOMPARE(point->WriteMsg, spot.frame);
    }
}

// Every bit's lamp shows no state before a value has come (the window's
// face colour), then its own colour for a set bit and another for a clear
// one, so the two can be told apart.
void TestFormMain::lampsShowTheirBits() {
    TFormMain form;
    QList<TZuIO*> bytes;
    QList<TLed*> lamps;
    for (TZuIO* point : form.Image().Points()) {
        for (TZuBit* bit : point->Bits.Snapshot()) {
            if (TLed* lamp = TLedLamp::LedOf(bit->Led()))
                lamps << lamp;
            if (!bytes.contains(point))
                bytes << point;
        }
    }
    QVERIFY(!lamps.isEmpty());
    for (TLed* lamp : lamps)
        QVERIFY2(lamp->FillColor() == clBtnFace, qPrintable(lamp->objectName()));
    for (const bool set : {true, false}) {
        for (TZuIO* point : bytes)
            form.IOList()->UnpackMsg(point->MsgCode() + QByteArray(set ? "FF" : "00"));
        for (TLed* lamp : lamps) {
            QVERIFY2(lamp->GetOnColor() != lamp->GetOffColor(), qPrintable(lamp->objectName()));
            QVERIFY2(lamp->FillColor() == (set ? lamp->GetOnColor() : lamp->GetOffColor()),
                     qPrintable(lamp->objectName()));
        }
    }
}

void TestFormMain::typedTimeIsWrittenInRawUnits() {
    LocaleScope scope(SwedishLocale());
    TFormMain form;
    ChangeCounter counter(form);
    QLineEdit* edit = form.Form().Edit7;
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("10"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(PointOf(form, 'M')->Value(), 152);
    QCOMPARE(edit->text(), QStringLiteral("9,97"));
    QCOMPARE(counter.changed, QByteArray("M"));
    QCOMPARE(PointOf(form, 'M')->WriteMsg, QByteArray(" WM0098\r"));
}

void TestFormMain::olderVersionBoxRemovesAndReaddsIntegrator() {
    TFormMain form;
    TZuIO* integrator = PointOf(form, 'j');
    QCheckBox* box = form.Form().CheckBoxOverVer1_7;
    QVERIFY(!box->isChecked());
    QCOMPARE(box->text(), QString::fromUtf8("Kryssa i om version 1.06 eller lägre"));
    integrator->UpdateWithNoEvent(5);
    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(box->isChecked());
    QVERIFY(!ListedPoints(form).contains(integrator));
    QCOMPARE(ListedPoints(form).size(), 43);
    form.IOList()->UnpackMsg("jFFF6");
    QCOMPARE(integrator->Value(), 5); // no longer decoded
    QTest::mouseClick(box, Qt::LeftButton);
    QCOMPARE(ListedPoints(form).size(), 44);
    QCOMPARE(ListedPoints(form).last(), integrator);
    QByteArray codes;
    for (TZuIO* point : ListedPoints(form))
        codes += point->MsgCode();
    QCOMPARE(codes, kCodesInOrder);
}

// What the user sees before connecting: the status page; no connection (its
// lamp dark, no port open or chosen, nothing polled); no value in any box
// (the internal integrator's shows 0) and no lamp in a state; no figures of
// a link; the debug boxes hidden; the help's icon; an empty status bar.
void TestFormMain::startUpState() {
    TFormMain form;
    form.show();
    Ui::TFormMain& ui = form.Form();
    QCOMPARE(ui.PageControl1->currentWidget(), ui.TabSheet5);
    QVERIFY(!ui.LedConnected->GetOn());
    for (TLed* lamp : form.findChildren<TLed*>())
        QVERIFY2(lamp->FillColor() == clBtnFace, qPrintable(lamp->objectName()));
    QCOMPARE(ui.ButtonStart->text(), QStringLiteral("Anslut"));
    QCOMPARE(ui.Label98->text(), QStringLiteral("NoFrame"));
    QCOMPARE(ui.LabelFreq->text(), QStringLiteral("0 Hz"));
    QCOMPARE(ui.LabelFotoProcent->text(), QStringLiteral("0%"));
    for (QLineEdit* edit : ui.TabSheet5->findChildren<QLineEdit*>()) {
        const QString expected =
            edit == ui.EditIntegratorIntern ? QStringLiteral("0") : QStringLiteral("...");
        QCOMPARE(edit->text(), expected);
    }
    QVERIFY(!ui.GroupBox8->isVisibleTo(&form));
    QVERIFY(ui.EditPortB->isVisibleTo(ui.GroupBox8));
    QVERIFY(!form.Timer1->isActive());
    QVERIFY(!form.ComPort1->AutoOpen);
    QCOMPARE(form.ComPort1->ComNumber(), quint16(0));
    QVERIFY(!form.ComPort1->Open());
    QVERIFY(!ui.Hjlp2->icon().isNull());
    QCOMPARE(ui.StatusBar1->currentMessage(), QString());
}

// The user types a set point, never a measured value: a box that takes no
// typing (read-only, and every disabled box is read-only too) looks unlike
// every box that does, and keys typed into it change nothing and write
// nothing.
void TestFormMain::onlyWritableBoxesTakeTyping() {
    LocaleScope scope(SwedishLocale());
    TFormMain form;
    ChangeCounter counter(form);
    QSet<QRgb> writableLooks;
    QSet<QRgb> readOnlyLooks;
    QList<QLineEdit*> readOnly;
    for (QLineEdit* box : form.Form().TabSheet5->findChildren<QLineEdit*>()) {
        if (!box->isEnabled())
            QVERIFY2(box->isReadOnly(), qPrintable(box->objectName()));
        const QRgb look = box->palette().color(QPalette::Active, QPalette::Base).rgb();
        (box->isReadOnly() ? readOnlyLooks : writableLooks) << look;
        if (box->isReadOnly() && box->isEnabled())
            readOnly << box;
    }
    QVERIFY(!writableLooks.isEmpty());
    QVERIFY(!readOnlyLooks.isEmpty());
    QVERIFY(!writableLooks.intersects(readOnlyLooks));
    QVERIFY(readOnly.contains(form.Form().EditTemperatur));
    for (QLineEdit* box : readOnly) {
        const QString before = box->text();
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("55"));
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY2(box->text() == before, qPrintable(box->objectName()));
    }
    QCOMPARE(counter.changed, QByteArray());

    QLineEdit* setPoint = form.Form().EditTempSetpoint;
    QVERIFY(!setPoint->isReadOnly());
    setPoint->selectAll();
    QTest::keyClicks(setPoint, QStringLiteral("55"));
    QTest::keyClick(setPoint, Qt::Key_Return);
    QCOMPARE(counter.changed, QByteArray("U"));
    QCOMPARE(PointOf(form, 'U')->Value(), 55);
}

void TestFormMain::lampHintsReachTheStatusBar_data() {
    QTest::addColumn<QString>("led");
    QTest::addColumn<QString>("hint");
    QTest::newRow("photo cell") << "Led2"
                                << "Fotocellsignal innan filter";
    QTest::newRow("watch dog") << "Led25"
                               << QString::fromUtf8("Watch dog, övervakning av processorn.");
}

void TestFormMain::lampHintsReachTheStatusBar() {
    QFETCH(QString, led);
    QFETCH(QString, hint);
    TFormMain form;
    form.resize(1600, 1000);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* lamp = form.findChild<TLed*>(led);
    QTest::mouseMove(form.Form().ButtonStart);
    QTest::mouseMove(lamp);
    QTRY_COMPARE(form.Form().StatusBar1->currentMessage(), hint);
}

void TestFormMain::aboutBoxClosesOnEnter() {
    // The window makes its box at the first "Om", and shows that one after.
    TFormMain form;
    QCOMPARE(form.AboutBox, nullptr);
    QPointer<QWidget> first;
    for (int round = 0; round < 2; ++round) {
        QWidget* shown = nullptr;
        Qt::WindowModality modality = Qt::NonModal;
        OnModal([&](QWidget* modal) {
            shown = modal;
            modality = modal->windowModality();
            QTRY_COMPARE(QApplication::focusWidget(),
                         modal->findChild<QWidget*>(QStringLiteral("OKButton")));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        form.Form().Om1->trigger();
        // Shown without a loop of its own: the trigger returns at once.
        QTRY_VERIFY(shown);
        QTRY_VERIFY(!form.AboutBox->isVisible());
        QCOMPARE(shown, form.AboutBox);
        QCOMPARE(modality, Qt::WindowModal);
        if (round == 0)
            first = shown;
        QCOMPARE(shown, first.data()); // the same box every time
        QVERIFY(!form.AboutBox->isVisible());
        QCOMPARE(form.AboutBox->result(), int(QDialog::Accepted));
    }
    TAboutBox& about = *form.AboutBox;
    QCOMPARE(about.windowTitle(), QStringLiteral("About"));
    QCOMPARE(about.findChild<QLabel*>(QStringLiteral("ProductName"))->text(),
             QStringLiteral("Glodrik"));
    QCOMPARE(about.findChild<QLabel*>(QStringLiteral("Version"))->text(),
             QStringLiteral("Version 1.01"));
    QCOMPARE(about.findChild<QLabel*>(QStringLiteral("ProgramIcon"))->size(), QSize(107, 68));
}

void TestFormMain::quitClosesTheWindow() {
    TFormMain form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Form().Avsluta1->trigger();
    QVERIFY(!form.isVisible());
}

void TestFormMain::helpKeyOpensTopics_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("anchor");
    QTest::newRow("Logga box") << "CheckBoxLoggaTemp"
                               << "topic20";
    QTest::newRow("Radera button") << "ButtonRaderaTemp"
                                   << "topic21";
    QTest::newRow("other control") << "ButtonStart"
                                   << "contents";
}

void TestFormMain::helpKeyOpensTopics() {
    QFETCH(QString, control);
    QFETCH(QString, anchor);
    TFormMain form;
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.Form().PageControl1->setCurrentWidget(form.Form().TabSheet4);
    auto* widget = form.findChild<QWidget*>(control);
    widget->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), widget);
    QTest::keyClick(widget, Qt::Key_F1);
    THelpWindow& help = form.HelpWindow();
    QTRY_VERIFY(help.isVisible());
    QCOMPARE(help.ShownAnchor(), anchor);
    const QString text = help.Browser()->toPlainText();
    QVERIFY(text.contains(QStringLiteral("Logga temperatur och matning")));
    QVERIFY(text.contains(QStringLiteral("Uppdatera styrprogrammet")));
    help.close();
}

void TestFormMain::smallWindowScrolls() {
    TFormMain form;
    form.resize(700, 450);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QScrollArea* page = form.Form().ScrollBox1;
    QTRY_VERIFY(page->verticalScrollBar()->isVisible());
    QVERIFY(page->horizontalScrollBar()->isVisible());
    // The last group can be scrolled into view.
    page->ensureWidgetVisible(form.Form().GroupBox9);
    QVERIFY(page->verticalScrollBar()->value() > 0);
}

namespace {

// Where every lamp, edit box and button of the window is, in window coordinates.
QList<QRect> ControlPlaces(TFormMain& form) {
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QList<QRect> places;
    for (QWidget* control : form.findChildren<QWidget*>())
        if (qobject_cast<TLed*>(control) || qobject_cast<QLineEdit*>(control) ||
            qobject_cast<QAbstractButton*>(control))
            places << QRect(control->mapTo(&form, QPoint(0, 0)), control->size());
    return places;
}

} // namespace

// The labels whose text changes while polling keep their size: nothing
// beside them moves, so a lamp is where the mouse was aimed, and a new text
// does not lay the window out again (the frame label changes with every
// transaction). Nor does a new frame or rate repaint the panel they stand
// in: they paint their own background, the colour that was behind them.
void TestFormMain::labelsChangingWhilePollingMoveNothing() {
    TFormMain form;
    form.resize(1366, 768);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    Ui::TFormMain& ui = form.Form();
    // Laying the window out may have asked for another pass: let it run.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QApplication::processEvents();
    // The background they paint is the one that was behind them.
    const QList<QLabel*> labels{ui.Label98, ui.LabelFreq};
    const QImage shown = form.grab().toImage();
    QList<bool> filling;
    for (QLabel* label : labels) {
        filling << label->autoFillBackground();
        label->setAutoFillBackground(false);
    }
    QCOMPARE(form.grab().toImage(), shown);
    for (qsizetype i = 0; i < labels.size(); ++i)
        labels[i]->setAutoFillBackground(filling[i]);
    QApplication::processEvents();
    const QList<QRect> before = ControlPlaces(form);
    TEventCount layouts(*qApp, QEvent::LayoutRequest);
    TEventCount panel(*ui.Panel1, QEvent::Paint);
    const QStringList photoCell{"5%", "55%", "100%", "0%"};
    const QStringList frames{" RC\r", " WhFFFF\r", " WK12C\r", " W7DDDD\r", "NoFrame"};
    const QStringList rates{"7 Hz", "88 Hz", "240 Hz", "0 Hz"};
    for (int i = 0; i < 5; ++i) {
        ui.LabelFotoProcent->setText(photoCell[i % photoCell.size()]);
        ui.Label98->setText(frames[i % frames.size()]);
        ui.LabelFreq->setText(rates[i % rates.size()]);
        QCOMPARE(ControlPlaces(form), before);
    }
    QCOMPARE(layouts.Count, 0);
    // The new texts painted: the labels alone.
    QApplication::processEvents();
    QCOMPARE(panel.Count, 0);
}

namespace {

// The name a screen reader gives a control, and what it reads after it.
QString AccessibleText(QWidget* control, QAccessible::Text what) {
    QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(control);
    return shown ? shown->text(what) : QString();
}

} // namespace

// Every edit box and lamp is named by the caption beside it: a label of the
// window, not the group around it, and lamps tell on or off.
void TestFormMain::screenReaderNamesEveryBoxAndLamp() {
    TFormMain form;
    QStringList captions;
    for (QLabel* label : form.findChildren<QLabel*>())
        captions << label->text().remove(u'&').simplified();
    QStringList groups;
    for (QGroupBox* group : form.findChildren<QGroupBox*>())
        groups << group->title();
    QList<QWidget*> controls;
    for (QLineEdit* edit : form.Form().TabSheet5->findChildren<QLineEdit*>())
        controls << edit;
    for (TLed* lamp : form.findChildren<TLed*>())
        controls << lamp;
    QCOMPARE(controls.size(), 76);
    for (QWidget* control : controls) {
        const QString name = AccessibleText(control, QAccessible::Name);
        QVERIFY2(captions.contains(name), qPrintable(control->objectName() + ": " + name));
        QVERIFY2(!groups.contains(name), qPrintable(control->objectName() + ": " + name));
        if (auto* lamp = qobject_cast<TLed*>(control)) {
            const bool on = lamp->GetOn();
            QCOMPARE(AccessibleText(lamp, QAccessible::Description),
                     on ? QStringLiteral("tänd") : QStringLiteral("släckt"));
            lamp->SetOn(!on);
            QCOMPARE(AccessibleText(lamp, QAccessible::Description),
                     !on ? QStringLiteral("tänd") : QStringLiteral("släckt"));
        }
    }
}

void TestFormMain::screenReaderReadsCaptionAndValue_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::newRow("edit box, caption on its left") << "EditFelInnanLarm"
                                                   << "Max antal startförsök";
    QTest::newRow("input lamp, caption on its right") << "Led2"
                                                      << "Fotocell";
}

void TestFormMain::screenReaderReadsCaptionAndValue() {
    QFETCH(QString, control);
    QFETCH(QString, name);
    TFormMain form;
    auto* widget = form.findChild<QWidget*>(control);
    QVERIFY(widget);
    QCOMPARE(AccessibleText(widget, QAccessible::Name), name);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(QStringLiteral("3"));
        QCOMPARE(AccessibleText(edit, QAccessible::Value), QStringLiteral("3"));
    }
}
// Maximised on a 1366x768 laptop screen (a title bar of 30 pixels left
// over), the "Status" page shows all its groups without scroll bars.
void TestFormMain::statusPageFitsALaptop() {
    TFormMain form;
    form.resize(1366, 768 - 30);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QScrollArea* page = form.Form().ScrollBox1;
    QTRY_COMPARE(page->viewport()->width(), page->width() - 2 * page->frameWidth());
    QVERIFY2(page->widget()->minimumSizeHint().height() <= page->viewport()->height(),
             qPrintable(QStringLiteral("%1 > %2")
                            .arg(page->widget()->minimumSizeHint().height())
                            .arg(page->viewport()->height())));
    QVERIFY(!page->verticalScrollBar()->isVisible());
    QVERIFY(!page->horizontalScrollBar()->isVisible());
}

// The help wraps its text, the udev line too: no horizontal scroll bar.
void TestFormMain::helpWrapsItsText() {
    THelpWindow help;
    help.ShowContents();
    QVERIFY(QTest::qWaitForWindowExposed(&help));
    QTextBrowser* text = help.Browser();
    QTRY_VERIFY(text->document()->pageSize().width() > 0);
    QCOMPARE(text->horizontalScrollBar()->maximum(), 0);
    QVERIFY(!text->horizontalScrollBar()->isVisible());
}
