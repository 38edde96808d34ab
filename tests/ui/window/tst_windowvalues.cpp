/*
 * Tests how the main window's edit boxes work with a KeepingController over COM port kCom: a
 * write's reply reaches its box, a scanned box takes typing while polling goes on, a silent
 * controller is shown, and a waiting write is marked until it is answered. init gives each test
 * function a fresh ComLinkFolderScope and swaps the application's error box for one that fails the
 * test. cleanup restores the saved error box before it releases the links. Each test connects
 * through ConnectShown with the scope and ends with DisconnectShown.
 */
#include "tst_windowvalues.h"

#include "tapdcomport.h"
#include "testsupport.h"
#include "tformmain.h"
#include "tglodrikapplication.h"
#include "tlinkconnection.h"
#include "tprocessimage.h"
#include "tsilencewatch.h"
#include "ttransaction.h"
#include "twritemarks.h"
#include "ui_tformmain.h"
#include "windowcontroller.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>

#include <map>
#include <memory>

namespace {

// The COM number every test here connects with.
constexpr int kCom = 48;

// Made anew in init and released in cleanup, so no test sees another's links; ConnectShown
// dereferences it, so it must be set before any connect.
std::unique_ptr<ComLinkFolderScope> links;
// Holds the application's error box during a test, so cleanup can put it back.
std::function<void(const QString&, const QString&)> previousErrorBox;

} // namespace

void TestWindowValues::init() {
    links = std::make_unique<ComLinkFolderScope>();
    previousErrorBox = TGlodrikApplication::ErrorBox;
    // Any error box raised during a test records a failure with its text, so an unexpected error
    // cannot pass unnoticed.
    TGlodrikApplication::ErrorBox = [](const QString&, const QString& text) {
        QFAIL(qPrintable(text));
    };
}

void TestWindowValues::cleanup() {
    TGlodrikApplication::ErrorBox = previousErrorBox;
    links.reset();
}

// After the write's reply the box shows what the controller kept, and
// visiting the box again without typing writes nothing more.
void TestWindowValues::writeReplyReachesTheBox_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("shown");
    // The frame carries 12C, which is 300 in hex; the eight-bit controller keeps only the low byte
    // 2C, 44 in decimal, and that is what the box shows after the reply.
    QTest::newRow("eight-bit controller keeps 2C of 300")
        << "EditFelInnanLarm"
        << "300" << QByteArray(" WK12C\r") << "44";
    // -1 goes out as the word FFFF, and the box shows it back unsigned as 65535.
    QTest::newRow("-1 in a word box is 65535") << "EditTempSetpoint"
                                               << "-1" << QByteArray(" WUFFFF\r") << "65535";
    QTest::newRow("-1 in a scaled box") << "EditReduceringsTid"
                                        << "-1" << QByteArray(" W3FFF1\r") << "4293,99";
}

void TestWindowValues::writeReplyReachesTheBox() {
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QByteArray, frame);
    QFETCH(QString, shown);
    LocaleScope swedish(SwedishLocale());
    KeepingController controller("K");
    TFormMain form;
    ConnectShown(form, controller, *links, kCom);
    auto* edit = form.findChild<QLineEdit*>(box);
    FocusOn(edit);
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    QTest::keyClick(edit, Qt::Key_Return);
    // Waits until exactly one write frame has arrived, then until the box holds the reply's value.
    QTRY_COMPARE(controller.Writes(), QList<QByteArray>{frame});
    QTRY_COMPARE(edit->text(), shown);

    // Moving the focus in and out of the box without typing must not queue another write.
    for (int visit = 0; visit < 3; ++visit) {
        FocusOn(form.Form().EditTemperatur);
        FocusOn(edit);
    }
    FocusOn(form.Form().EditTemperatur);
    // Waits for more than twenty further frames, so that polling has run long enough to send any
    // extra write before the count is checked again.
    const qsizetype seen = controller.peer.frames.size();
    QTRY_VERIFY(controller.peer.frames.size() > seen + 20);
    QCOMPARE(controller.Writes(), QList<QByteArray>{frame});
    QCOMPARE(edit->text(), shown);
    DisconnectShown(form);
}

// "Puls" is scanned all the time; keys typed at an ordinary pace arrive.
void TestWindowValues::scannedBoxCanBeTypedInto_data() {
    QTest::addColumn<int>("endKey");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("focus leaves") << int(Qt::Key_Tab);
}

void TestWindowValues::scannedBoxCanBeTypedInto() {
    QFETCH(int, endKey);
    LocaleScope swedish(SwedishLocale());
    KeepingController controller;
    TFormMain form;
    ConnectShown(form, controller, *links, kCom);
    QLineEdit* puls = form.Form().Edit12;
    // The point behind "Puls"; AutoScan means it is polled all the time, even while its box is
    // being typed into.
    TZuIO* point = form.Image().PointOfCode('6');
    QVERIFY(point->AutoScan);
    FocusOn(puls);
    puls->selectAll();
    // After each key, 300 ms pass and the frame count must grow: the scan keeps running while the
    // box is edited, and the typed text still survives.
    for (const QChar key : QStringLiteral("2,5")) {
        QTest::keyClicks(puls, QString(key));
        const qsizetype seen = controller.peer.frames.size();
        QTest::qWait(300);
        QVERIFY(controller.peer.frames.size() > seen); // the scan goes on meanwhile
    }
    QCOMPARE(puls->text(), QStringLiteral("2,5"));
    // Replies arriving during editing update the point's value but leave the typed text alone.
    QCOMPARE(point->Value(), 1); // the replies were stored all along
    // The write is sent whether the edit ends with Enter or with the focus leaving the box.
    if (endKey == Qt::Key_Tab)
        FocusOn(form.Form().EditTemperatur);
    else
        QTest::keyClick(puls, Qt::Key(endKey));
    // Exactly one write, with the register value 0x26, after which the point holds what was
    // written.
    QTRY_COMPARE(controller.Writes(), QList<QByteArray>{" W60026\r"});
    QTRY_COMPARE(point->Value(), 0x26);
    QCOMPARE(puls->text(), QStringLiteral("2,5"));

    // The controller changes the value: a box not being edited follows.
    controller.registers['6'] = 46;
    QTRY_COMPARE(puls->text(), QStringLiteral("3,02"));
    DisconnectShown(form);
}

void TestWindowValues::silentControllerIsShown() {
    KeepingController controller;
    TFormMain form;
    // A 600 ms limit lets the silence show within the 5 s timeouts below.
    form.SilenceWatch().SetLimit(std::chrono::milliseconds(600));
    ConnectShown(form, controller, *links, kCom);
    QLabel* rate = form.Form().LabelFreq;
    const QColor normal = rate->palette().color(QPalette::WindowText);
    QCOMPARE(form.SilenceWatch().Message(), QString());

    controller.Silent = true;
    const QTime silentFrom = QTime::currentTime();
    QTRY_VERIFY_WITH_TIMEOUT(!form.SilenceWatch().Message().isEmpty(), 5000);
    const QString message = form.SilenceWatch().Message();
    static const QRegularExpression pattern(
        QString::fromUtf8("^Inget svar från styrningen sedan (\\d\\d:\\d\\d:\\d\\d)$"));
    const QRegularExpressionMatch match = pattern.match(message);
    QVERIFY2(match.hasMatch(), qPrintable(message));
    const QTime since = QTime::fromString(match.captured(1), QStringLiteral("HH:mm:ss"));
    // The time in the message may differ by up to two seconds from when the silence began.
    QVERIFY2(std::abs(since.secsTo(silentFrom)) <= 2, qPrintable(message));
    QCOMPARE(rate->palette().color(QPalette::WindowText), QColor(Qt::red));
    auto* shown = form.statusBar()->findChild<QLabel*>(QStringLiteral("LabelSilence"));
    QVERIFY(shown && shown->isVisible());
    QCOMPARE(shown->text(), message);
    // Silence is not a lost link: the connection lamp stays on.
    QVERIFY(form.Form().LedConnected->GetOn()); // the link itself is as it was

    controller.Silent = false;
    QTRY_VERIFY_WITH_TIMEOUT(form.SilenceWatch().Message().isEmpty(), 5000);
    QCOMPARE(rate->palette().color(QPalette::WindowText), normal);
    QVERIFY(!shown->isVisible());

    // Disconnected, a silent line is no news.
    DisconnectShown(form);
    // Waits longer than the 600 ms limit: with the link off, no message may appear.
    QTest::qWait(900);
    QCOMPARE(form.SilenceWatch().Message(), QString());
}

// A box whose write waits is marked until the write is answered, also
// while the link is off.
void TestWindowValues::waitingWriteIsMarked() {
    LocaleScope swedish(SwedishLocale());
    KeepingController controller;
    TFormMain form;
    QLineEdit* edit = form.Form().EditTempSetpoint;
    const QString hint = edit->toolTip();
    const QColor base = edit->palette().color(QPalette::Base);
    // The value is typed before any connection, so its write can only wait.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("650"));
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(form.WriteMarks().Marked(edit));
    QCOMPARE(edit->toolTip(), QString::fromUtf8("Väntar på att skickas till styrningen"));
    const QColor marked = edit->palette().color(QPalette::Base);
    QVERIFY(marked != base);
    // Pale and yellow, with dark text on it whatever the palette.
    QVERIFY(marked.lightness() > 200 && marked.red() > marked.blue() &&
            marked.green() > marked.blue());
    QVERIFY(edit->palette().color(QPalette::Text).lightness() < 60);
    QVERIFY(!form.WriteMarks().Marked(form.Form().EditMaxTid));

    ConnectShown(form, controller, *links, kCom);
    // The waiting write goes out once connected: 650 is 0x28A.
    QTRY_COMPARE(controller.Writes(), QList<QByteArray>{" WU028A\r"});
    // The mark, the tooltip and the base colour go back only after the reply.
    QTRY_VERIFY(!form.WriteMarks().Marked(edit));
    QCOMPARE(edit->toolTip(), hint);
    QCOMPARE(edit->palette().color(QPalette::Base), base);
    DisconnectShown(form);
}
