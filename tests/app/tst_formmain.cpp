/*
 * Tests the main window TFormMain through its process image of points, their bits and lamps, and
 * the widgets they are bound to. Most tests build a fresh form and find widgets by object name.
 * ChangeCounter swaps each point's change hook for one that records the code and then calls
 * form.IOChange, so write frames are still built and can be checked. Other tests cover layout,
 * help, the about box and accessible names. Data-driven tests pair a _data method of rows with
 * QFETCH in the test of the same name.
 */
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

// Makes the enum types usable as QTest data columns and with QFETCH.
Q_DECLARE_METATYPE(IOType)
Q_DECLARE_METATYPE(IODir)

namespace {

// The code characters of the point list, in the order of the controller's table.
const QByteArray kCodesInOrder = "CADeZGHIJMNQOP65STR9XLBEFYKU123478abcdVfghij";

// The order held by the form's IO list; tests compare it with kCodesInOrder and with the process
// image's order.
QList<TZuIO*> ListedPoints(TFormMain& form) {
    return form.IOList()->Items.Snapshot();
}

// pointDetails checks the result with QVERIFY before using it.
TZuIO* PointOf(TFormMain& form, char code) {
    return form.Image().PointOfCode(code);
}

// Counts change events and keeps the hook that prepares writes.
struct ChangeCounter {
    // Replaces every point's OnIOChange. The lambda captures this and the form by reference, so
    // the counter must live as long as the form, as it does in each test. Forwarding to IOChange
    // keeps write preparation working, which the WriteMsg checks rely on.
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

// All 44 codes must appear in table order, in the same list as the process image. Each point must
// be owned by the form, marked for reading and not yet for writing.
void TestFormMain::pointListInTableOrder() {
    TFormMain form;
    QByteArray codes;
    for (TZuIO* point : ListedPoints(form))
        codes += point->MsgCode();
    QCOMPARE(codes.size(), 44);
    QCOMPARE(codes, kCodesInOrder);
    QCOMPARE(form.Image().Points(), ListedPoints(form));
    for (TZuIO* point : ListedPoints(form)) {
        QCOMPARE(point->parent(), &form);
        QVERIFY(point->UpdateRequest);
        QVERIFY(!point->WriteRequest);
    }
}

// Each row: code; title, type, direction, scale, scanned at start, edit box.
void TestFormMain::pointDetails_data() {
    QTest::addColumn<char>("code");
    QTest::addColumn<QString>("title");
    QTest::addColumn<IOType>("type");
    QTest::addColumn<IODir>("direction");
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("autoScan");
    QTest::addColumn<QString>("edit");

    // Timer-like word points have scale 0.065536, the others 1.0. An empty edit name means no line
    // edit is bound: the test compares a missing box as an empty string. Titles with Swedish
    // letters are built with fromUtf8.
    const IOType byte = IOType::sByte, word = IOType::sWord;
    QTest::newRow("Inputs") << 'C' << "Inputs" << byte << IODir::In << 1.0 << true << "";
    QTest::newRow("Out1") << 'A' << "Out1" << byte << IODir::Out << 1.0 << true << "";
    QTest::newRow("PortC") << 'e' << "PortC" << byte << IODir::Out << 1.0 << true << "";
    QTest::newRow("Timer1, switched")
        << 'G' << "Timer1" << word << IODir::In << 0.065536 << false << "EditTimer1";
    QTest::newRow("T1") << 'M' << "T1" << word << IODir::In << 0.065536 << false << "Edit7";
    QTest::newRow("T5 scanned") << '6' << "T5" << word << IODir::In << 0.065536 << true << "Edit12";
    QTest::newRow("T6") << '5' << "T6" << word << IODir::In << 0.065536 << false << "Edit13";
    QTest::newRow("VTill") << '9' << "VTill" << word << IODir::In << 0.065536 << false << "Edit17";
    QTest::newRow("MainState, switched")
        << 'X' << "MainState" << byte << IODir::In << 1.0 << false << "EditMainState";
    QTest::newRow("PORT_E") << 'E' << "PORT_E" << byte << IODir::In << 1.0 << false << "EditPortE";
    QTest::newRow("set point") << 'U' << "EETempSet" << word << IODir::In << 1.0 << false
                               << "EditTempSetpoint";
    QTest::newRow("Reduceringstid") << '3' << "EEReduceringstid" << word << IODir::In << 0.065536
                                    << false << "EditReduceringsTid";
    QTest::newRow("Drifttid") << '7' << "EEDriftTid" << word << IODir::In << 1.0 << true
                              << "EditDriftTid";
    QTest::newRow("Temperatur") << 'a' << "Temperatur" << word << IODir::In << 1.0 << true
                                << "EditTemperatur";
    QTest::newRow("K numerator") << 'c' << QString::fromUtf8("K-Värde Täljare") << byte << IODir::In
                                 << 1.0 << false << "EditPT";
    QTest::newRow("Version") << 'V' << "Version" << IOType::sString << IODir::In << 1.0 << false
                             << "EditVersion";
    QTest::newRow("LarmRegister") << 'f' << "LarmRegister" << byte << IODir::Out << 1.0 << true
                                  << "";
    QTest::newRow("LarmMask") << 'g' << "LarmMask" << byte << IODir::Out << 1.0 << false
                              << "EditLarmMask";
    QTest::newRow("IntegratorIntern") << 'j' << "IntegratorIntern" << IOType::SignsWord << IODir::In
                                      << 1.0 << true << "EditIntegratorIntern";
}

void TestFormMain::pointDetails() {
    QFETCH(char, code);
    QFETCH(QString, title);
    QFETCH(IOType, type);
    QFETCH(IODir, direction);
    QFETCH(double, scale);
    QFETCH(bool, autoScan);
    QFETCH(QString, edit);

    TFormMain form;
    TZuIO* point = PointOf(form, code);
    QVERIFY(point);
    QCOMPARE(point->Title(), title);
    QVERIFY(point->Type() == type);
    QVERIFY(point->Direction() == direction);
    QCOMPARE(point->Scale, scale);
    QCOMPARE(point->AutoScan, autoScan);
    QLineEdit* box = TLineEditBox::LineEdit(*point);
    QCOMPARE(box ? box->objectName() : QString(), edit);
}

// Bits are checked in creation order, not bit order: PortC lists bit 2 before bit 0. Only byte
// points may carry bits, and each bit is parented to its point. Each bit needs a lamp with the
// listed name and is read-only exactly when its point is an input.
void TestFormMain::everyPointHoldsItsBitsAndLamps() {
    // point code, bit, lamp - in the order the bits were created.
    struct Expected {
        char code;
        int bit;
        const char* led;
    };
    const Expected expected[] = {
        {'C', 0, "Led2"},  {'C', 1, "Led3"},  {'C', 2, "Led4"},  {'C', 3, "Led5"},
        {'C', 4, "Led6"},  {'C', 5, "Led7"},  {'C', 6, "Led8"},  {'C', 7, "Led9"},
        {'A', 0, "Led10"}, {'A', 1, "Led11"}, {'A', 2, "Led12"}, {'A', 3, "Led13"},
        {'A', 4, "Led14"}, {'A', 5, "Led15"}, {'A', 6, "Led16"}, {'A', 7, "Led17"},
        {'D', 0, "Led18"}, {'D', 1, "Led19"}, {'e', 2, "Led20"}, {'e', 0, "Led25"},
        {'Z', 0, "Led1"},  {'f', 0, "Led21"}, {'f', 1, "Led22"}, {'f', 2, "Led23"},
        {'f', 3, "Led24"}, {'f', 4, "Led26"}, {'f', 5, "Led27"}, {'f', 6, "Led28"},
        {'f', 7, "Led29"}, {'g', 0, "Led30"}, {'g', 1, "Led31"}, {'g', 2, "Led32"},
        {'g', 3, "Led33"}, {'g', 4, "Led34"}, {'g', 5, "Led35"}, {'g', 6, "Led36"},
        {'g', 7, "Led37"},
    };
    TFormMain form;
    const QList<TZuBit*>& bits = form.Image().AllBits();
    // Both the global list and the per-point count must be 37.
    QCOMPARE(bits.size(), qsizetype(std::size(expected)));
    int total = 0;
    for (TZuIO* point : form.Image().Points()) {
        const QList<TZuBit*> own = point->Bits.Snapshot();
        total += int(own.size());
        if (!own.isEmpty())
            QVERIFY(point->Type() == IOType::sByte);
        for (TZuBit* bit : own)
            QCOMPARE(bit->parent(), point);
    }
    QCOMPARE(total, 37);
    for (qsizetype i = 0; i < bits.size(); ++i) {
        TZuBit* bit = bits[i];
        const Expected& e = expected[i];
        QCOMPARE(static_cast<TZuIO*>(bit->parent())->MsgCode(), e.code);
        QCOMPARE(bit->Bit(), e.bit);
        QVERIFY(TLedLamp::LedOf(bit->Led()));
        QCOMPARE(TLedLamp::LedOf(bit->Led())->objectName(), QString::fromLatin1(e.led));
        QCOMPARE(bit->ReadOnly, static_cast<TZuIO*>(bit->parent())->Direction() == IODir::In);
    }
    // The PortC bits in their order: Flakt (bit 2) before Wdog (bit 0).
    const QList<TZuBit*> portC = PointOf(form, 'e')->Bits.Snapshot();
    QCOMPARE(portC[0]->IOName(), QStringLiteral("Flakt"));
    QCOMPARE(portC[1]->IOName(), QStringLiteral("Wdog"));
}

// Input lamps Led3 and Led9 show clBtnFace when on and lime when off, the reverse of the photo
// cell lamps. Point lamps are 14 pixels and square; the connection lamp is 10 and round. The fill
// is clBtnFace in every row.
void TestFormMain::lampColours_data() {
    QTest::addColumn<QString>("led");
    QTest::addColumn<uint>("onColor");
    QTest::addColumn<uint>("offColor");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("square");
    QTest::newRow("photo cell yellow") << "Led2" << uint(clYellow) << uint(clBtnFace) << 14 << true;
    QTest::newRow("photo time-out") << "Led1" << uint(clYellow) << uint(clBtnFace) << 14 << true;
    QTest::newRow("input green while off")
        << "Led3" << uint(clBtnFace) << uint(clLime) << 14 << true;
    QTest::newRow("interlock") << "Led9" << uint(clBtnFace) << uint(clLime) << 14 << true;
    QTest::newRow("output") << "Led13" << uint(clRed) << uint(clBtnFace) << 14 << true;
    QTest::newRow("alarm mask") << "Led37" << uint(clRed) << uint(clBtnFace) << 14 << true;
    QTest::newRow("connection") << "LedConnected" << uint(clLime) << uint(clBtnFace) << 10 << false;
}

void TestFormMain::lampColours() {
    QFETCH(QString, led);
    QFETCH(uint, onColor);
    QFETCH(uint, offColor);
    QFETCH(int, size);
    QFETCH(bool, square);
    TFormMain form;
    auto* lamp = form.findChild<TLed*>(led);
    QVERIFY(lamp);
    QCOMPARE(lamp->GetOnColor(), TColor(onColor));
    QCOMPARE(lamp->GetOffColor(), TColor(offColor));
    QCOMPARE(lamp->FillColor(), clBtnFace);
    QCOMPARE(lamp->Width(), size);
    QCOMPARE(lamp->Shape(), square ? TLed::TShapeType::stSquare : TLed::TShapeType::stCircle);
}

// By the bit table, Led1 is Z bit 0 and Led2 to Led9 are C bits 0 to 7. None of the three mouse
// buttons may raise a change event or alter a value.
void TestFormMain::inputLampsIgnoreClicks() {
    TFormMain form;
    ChangeCounter counter(form);
    for (int n = 1; n <= 9; ++n) {
        auto* lamp = form.findChild<TLed*>(QStringLiteral("Led%1").arg(n));
        for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
            QTest::mouseClick(lamp, button);
    }
    QCOMPARE(counter.changed, QByteArray());
    QCOMPARE(PointOf(form, 'C')->Value(), 0);
    QCOMPARE(PointOf(form, 'Z')->Value(), 0);
}

// Each row: lamp, button, value of its point before; value after, write frame.
void TestFormMain::outputLampClickPreparesWrite_data() {
    QTest::addColumn<QString>("led");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("Skruv on") << "Led13" << Qt::LeftButton << 0 << 8 << QByteArray(" WA08\r");
    QTest::newRow("lit alarm cleared")
        << "Led23" << Qt::RightButton << 0x0C << 0x08 << QByteArray(" Wf08\r");
    QTest::newRow("Fläkt on") << "Led20" << Qt::LeftButton << 1 << 5 << QByteArray(" We05\r");
    QTest::newRow("mask bit off") << "Led37" << Qt::MiddleButton << 0xFF << 0x7F
                                  << QByteArray(" Wg7F\r");
}

// The clicked lamp's bit is found by scanning AllBits. UpdateWithNoEvent sets the starting value
// without calling the hook, so changed holds just the click's one code.
void TestFormMain::outputLampClickPreparesWrite() {
    QFETCH(QString, led);
    QFETCH(Qt::MouseButton, button);
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(QByteArray, frame);
    TFormMain form;
    ChangeCounter counter(form);
    auto* lamp = form.findChild<TLed*>(led);
    TZuBit* bit = nullptr;
    for (TZuBit* candidate : form.Image().AllBits())
        if (TLedLamp::LedOf(candidate->Led()) == lamp)
            bit = candidate;
    QVERIFY(bit);
    auto* point = static_cast<TZuIO*>(bit->parent());
    point->UpdateWithNoEvent(before);
    QTest::mouseClick(lamp, button);
    QCOMPARE(point->Value(), after);
    QCOMPARE(counter.changed, QByteArray(1, point->MsgCode()));
    QCOMPARE(point->WriteMsg, frame);
    QVERIFY(point->WriteRequest);
}

void TestFormMain::typedTimeIsWrittenInRawUnits() {
    // The Swedish locale is why the value is shown back with a decimal comma. Typing 10 stores raw
    // 152, which is 0x98, so the frame carries it as four hex digits 0098.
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

// Ticking the box takes the integrator j off the list, leaving 43, so an incoming "jFFF6" is not
// decoded into it and its value stays 5. Unticking puts it back last, which is its table place
// since j is the final code.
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

// Checks a freshly shown form: the first page is TabSheet5 and the polling labels start empty of
// data. Every edit shows "..." except the integrator's "0". GroupBox8 is hidden while EditPortB
// stays visible within it, so hiding the group alone hides the box. The one-second timer is idle
// and the port is closed with number 0. Dialog filters are kept in pipe form, and the menu actions
// appear in this order.
void TestFormMain::startUpState() {
    TFormMain form;
    form.show();
    Ui::TFormMain& ui = form.Form();
    QCOMPARE(form.windowTitle(), QString::fromUtf8("Glodrik för Kolvo V1.01"));
    QCOMPARE(ui.PageControl1->currentWidget(), ui.TabSheet5);
    QCOMPARE(ui.PageControl1->tabText(0), QStringLiteral("Status"));
    QCOMPARE(ui.PageControl1->tabText(1), QStringLiteral("Temperatur/Matning"));
    QCOMPARE(ui.PageControl1->tabText(2), QStringLiteral("Sekvensdiagram"));
    QVERIFY(!ui.LedConnected->GetOn());
    QCOMPARE(ui.LedConnected->FillColor(), clBtnFace);
    QCOMPARE(ui.ButtonStart->text(), QStringLiteral("Anslut"));
    QCOMPARE(ui.Label98->text(), QStringLiteral("NoFrame"));
    QCOMPARE(ui.LabelFreq->text(), QStringLiteral("0 Hz"));
    QCOMPARE(ui.LabelFotoProcent->text(), QStringLiteral("0%"));
    for (QLineEdit* edit : form.findChildren<QLineEdit*>()) {
        const QString expected =
            edit == ui.EditIntegratorIntern ? QStringLiteral("0") : QStringLiteral("...");
        QCOMPARE(edit->text(), expected);
    }
    QVERIFY(!ui.GroupBox8->isVisibleTo(&form));
    QVERIFY(ui.EditPortB->isVisibleTo(ui.GroupBox8));
    QCOMPARE(form.Timer1->interval(), 1000);
    QVERIFY(!form.Timer1->isActive());
    QVERIFY(!form.ComPort1->AutoOpen);
    QCOMPARE(form.ComPort1->ComNumber(), quint16(0));
    QVERIFY(!form.ComPort1->Open());
    QCOMPARE(form.OpenDialog1->Filter, QStringLiteral("Hexfiles (*.Hex)|*.Hex"));
    QCOMPARE(form.OpenDialog1->DefaultExt, QString());
    QCOMPARE(form.OpenDialog2->Filter, QStringLiteral("*.Log|*.Log|*Seq|*.Seq|AllFiles *.*|*.*"));
    QCOMPARE(form.OpenDialog2->DefaultExt, QStringLiteral("*.Log"));
    QCOMPARE(form.SaveDialog1->Filter, QStringLiteral("*.Log|*.Log|*.Seq|*.Seq|AllFiles *.*|*.*"));
    QCOMPARE(form.SaveDialog1->DefaultExt, QStringLiteral("*.txt"));
    QCOMPARE(ui.Fil1->title(), QStringLiteral("&Fil"));
    QCOMPARE(ui.Hjlp1->title(), QString::fromUtf8("&Hjälp"));
    QStringList items;
    for (QAction* action : ui.Fil1->actions() + ui.Hjlp1->actions())
        items << action->objectName() + u'=' + action->text();
    QCOMPARE(ui.SparaParametrar1->statusTip(),
             QStringLiteral("Spara styrningens parametrar i en parameterfil"));
    QCOMPARE(items, (QStringList{QStringLiteral("UppdateraStyrprogram1=&Uppdatera Styrprogram"),
                                 QStringLiteral("LaddaParametrar1=&Ladda Parametrar"),
                                 QStringLiteral("SparaParametrar1=&Spara Parametrar"),
                                 QStringLiteral("Avsluta1=&Avsluta"), QStringLiteral("Om1=Om"),
                                 QString::fromUtf8("Hjlp2=&Innehåll")}));
    QCOMPARE(ui.Hjlp2->statusTip(), QStringLiteral("Help Contents"));
    QVERIFY(!ui.Hjlp2->icon().isNull());
    QCOMPARE(ui.StatusBar1->currentMessage(), QString());
}

// Each row: box, read-only, enabled, colour of its face.
void TestFormMain::editBoxStates_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<uint>("colour");
    QTest::newRow("typed time") << "Edit7" << false << true << uint(clWindow);
    QTest::newRow("set point") << "EditTempSetpoint" << false << true << uint(clWindow);
    QTest::newRow("alarm temperature") << "EditLarmTemp" << false << true << uint(clWindow);
    QTest::newRow("temperature shown") << "EditTemperatur" << true << true << uint(clBtnFace);
    QTest::newRow("version") << "EditVersion" << true << true << uint(clBtnFace);
    QTest::newRow("alarm mask") << "EditLarmMask" << true << true << uint(clBtnFace);
    QTest::newRow("thermostat state") << "EditTermoState" << true << true << uint(clBtnFace);
    QTest::newRow("integrator, scroll-bar colour")
        << "EditIntegratorIntern" << true << true << uint(clSystemColor | 0);
    QTest::newRow("main state disabled") << "EditMainState" << true << false << uint(clBtnFace);
    QTest::newRow("timer disabled") << "EditTimer3" << true << false << uint(clBtnFace);
    QTest::newRow("debug port") << "EditPortE" << true << false << uint(clBtnFace);
}

// The Active Base colour is compared as rgb against the expected code mapped through ColorToQColor
// with a default QPalette.
void TestFormMain::editBoxStates() {
    QFETCH(QString, edit);
    QFETCH(bool, readOnly);
    QFETCH(bool, enabled);
    QFETCH(uint, colour);
    TFormMain form;
    auto* box = form.findChild<QLineEdit*>(edit);
    QVERIFY(box);
    QCOMPARE(box->isReadOnly(), readOnly);
    QCOMPARE(box->isEnabled(), enabled);
    const QPalette palette = box->palette();
    QCOMPARE(palette.color(QPalette::Active, QPalette::Base).rgb(),
             ColorToQColor(colour, QPalette()).rgb());
}

void TestFormMain::lampHintsReachTheStatusBar_data() {
    QTest::addColumn<QString>("led");
    QTest::addColumn<QString>("hint");
    QTest::newRow("photo cell") << "Led2"
                                << "Fotocellsignal innan filter";
    QTest::newRow("watch dog") << "Led25"
                               << QString::fromUtf8("Watch dog, övervakning av processorn.");
}

// The large shown window makes the lamp exposed. Moving to ButtonStart first makes the move onto
// the lamp a fresh entry. QTRY_COMPARE waits for the hint to reach the status bar.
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

// Each round's handler waits for focus on the OK button and presses Return. The QPointer keeps the
// first round's box so the second round can require the very same object. AboutBox is null until
// the first trigger.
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

// Triggering the quit action must leave the window hidden.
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

// Switching to TabSheet4 makes the controls visible so they can take focus. F1 on a control with a
// topic opens that anchor, any other control opens "contents". The browser must hold text from
// both named topics.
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

// A 700x450 window forces both scroll bars, and scrolling GroupBox9 into view must move the
// vertical bar off 0.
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
    // Pending layout requests are flushed first so positions describe a finished layout.
    // Rectangles are mapped to the form, so a move anywhere in the widget tree shows up.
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
    // The two grabs, with and without the labels filling their background, must match pixel for
    // pixel. The fill flags are then restored. Texts cycle by index modulo list size: at i = 4 the
    // photo cell and rate texts wrap to "5%" and "7 Hz" while the frame label shows "NoFrame".
    // After each change no control may have moved, and afterwards layouts and panel must both stay
    // at 0.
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
    // A control with no accessible interface yields an empty string, which fails the caption
    // checks.
    QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(control);
    return shown ? shown->text(what) : QString();
}

} // namespace

// Every edit box and lamp is named by the caption beside it: a label of the
// window, not the group around it, and lamps tell on or off.
void TestFormMain::screenReaderNamesEveryBoxAndLamp() {
    // Captions have '&' removed and whitespace simplified so they compare with accessible names.
    // The 76 controls are every line edit plus every lamp. Each name must be some label's caption
    // and not a group title. A lamp's description must follow SetOn between "tänd" and "släckt".
    TFormMain form;
    QStringList captions;
    for (QLabel* label : form.findChildren<QLabel*>())
        captions << label->text().remove(u'&').simplified();
    QStringList groups;
    for (QGroupBox* group : form.findChildren<QGroupBox*>())
        groups << group->title();
    QList<QWidget*> controls;
    for (QLineEdit* edit : form.findChildren<QLineEdit*>())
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

// The name must match exactly; for an edit box the accessible value must follow the text set in
// it.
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
    // The height is 738 (768 minus 30). The viewport's width equals the page minus both frame
    // borders only when no vertical bar takes room. The failure message shows the content height
    // against the viewport height.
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
    // Waiting for a positive page width ensures the document has been laid out; a horizontal
    // maximum of 0 means nothing is left to scroll.
    THelpWindow help;
    help.ShowContents();
    QVERIFY(QTest::qWaitForWindowExposed(&help));
    QTextBrowser* text = help.Browser();
    QTRY_VERIFY(text->document()->pageSize().width() > 0);
    QCOMPARE(text->horizontalScrollBar()->maximum(), 0);
    QVERIFY(!text->horizontalScrollBar()->isVisible());
}
