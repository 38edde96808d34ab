#include "tst_connection.h"

#include "eapdexception.h"
#include "scriptedpeer.h"
#include "tapdcomport.h"
#include "tcomselectform.h"
#include "testsupport.h"
#include "tformmain.h"
#include "tglodrikapplication.h"
#include "tlineeditbox.h"
#include "tlinkconnection.h"
#include "tportstatus.h"
#include "tprocessimage.h"
#include "truncomthread.h"
#include "ui_tformmain.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

constexpr int kCom = 49;
// The codes scanned continuously, in list order.
const QByteArray kScanned = "CADeZ6LFY7afj";
const QByteArray kAllCodes = "CADeZGHIJMNQOP65STR9XLBEFYKU123478abcdVfghij";

std::unique_ptr<ComLinkFolderScope> links;
QStringList errorsShown;
std::function<void(const QString&, const QString&)> previousErrorBox;

QByteArray Codes(const QList<QByteArray>& frames, qsizetype from, qsizetype count) {
    QByteArray codes;
    for (qsizetype i = from; i < from + count && i < frames.size(); ++i)
        codes += frames[i][2];
    return codes;
}

void Press(TFormMain& form) {
    QTest::mouseClick(form.Form().ButtonStart, Qt::LeftButton);
}

// Answers the next port prompt with port `com`, noting the entries it listed.
void ChoosePortWhenAsked(int com, QStringList& listed, QObject* owner) {
    OnModal<TComSelectForm>(
        [com, &listed](TComSelectForm* prompt) {
            QComboBox* ports = prompt->PortsComboBox();
            for (int i = 0; i < ports->count(); ++i)
                listed << ports->itemText(i);
            ports->setCurrentIndex(ports->findData(com));
            prompt->accept();
        },
        owner);
}

} // namespace

void TestConnection::init() {
    links = std::make_unique<ComLinkFolderScope>();
    errorsShown.clear();
    previousErrorBox = TGlodrikApplication::ErrorBox;
    TGlodrikApplication::ErrorBox = [](const QString&, const QString& text) {
        errorsShown << text;
    };
}

void TestConnection::cleanup() {
    TGlodrikApplication::ErrorBox = previousErrorBox;
    links.reset();
}

void TestConnection::connectReadsEveryPointOnceThenScans() {
    ScriptedPeer peer;
    links->Link(kCom, peer.SlavePath());
    TFormMain form;
    form.ComPort1->SetComNumber(kCom);
    Press(form);
    QCOMPARE(form.Image().Point(QStringLiteral("Inputs"))->Value(), 255);
    QVERIFY(form.Form().LedConnected->GetOn());
    QVERIFY(form.Timer1->isActive());
    QVERIFY(form.ComThread());
    QTRY_VERIFY_WITH_TIMEOUT(peer.frames.size() >= 44 + 2 * 13, 10000);
    const QList<QByteArray> frames = peer.Frames();
    QCOMPARE(Codes(frames, 0, 44), kAllCodes);
    QCOMPARE(Codes(frames, 44, 26), kScanned + kScanned);
    for (const QByteArray& frame : frames)
        QCOMPARE(frame[1], 'R');
    QCOMPARE(form.Image().Point(QStringLiteral("Inputs"))->Value(), 1);

    // A typed parameter goes out as a write between the scans, once.
    QLineEdit* setPoint = form.Form().EditTempSetpoint;
    setPoint->selectAll();
    QTest::keyClicks(setPoint, QStringLiteral("700"));
    QTest::keyClick(setPoint, Qt::Key_Return);
    QTRY_VERIFY(peer.Frames().contains(" WU02BC\r"));
    QTRY_VERIFY(!form.Image().Point(QStringLiteral("EETempSet"))->WriteRequest);
    QCOMPARE(peer.Frames().count(" WU02BC\r"), 1);

    Press(form);
    QVERIFY(!form.Form().LedConnected->GetOn());
    QTRY_VERIFY(!form.ComPort1->Open());
    QTRY_VERIFY(!form.ComThread());
}

void TestConnection::cancelledPromptLeavesTheLinkOff() {
    TFormMain form;
    OnModal(
        [](QWidget* modal) { modal->findChild<QPushButton*>(QStringLiteral("AbortBtn"))->click(); },
        &form);
    Press(form);
    QCOMPARE(errorsShown, QStringList{QStringLiteral(
                              "The ComNumber property of the TApdComPort has not been set.")});
    QVERIFY(!form.Form().LedConnected->GetOn());
    QVERIFY(!form.ComThread());
    QVERIFY(!form.Timer1->isActive());
    QCOMPARE(form.Image().Point(QStringLiteral("Inputs"))->Value(), 255);
}

namespace {

// Runs `action` once, shortly after the peer received its first frame: inside
// the wait of the transaction that sent it.
void InsideFirstWait(ScriptedPeer& peer, std::function<void()> action, bool answerLater) {
    auto done = std::make_shared<bool>(false);
    peer.Reply = [done, action, answerLater](const QByteArray& frame) {
        if (!*done) {
            *done = true;
            QTimer::singleShot(20, action);
            return QByteArray();
        }
        return answerLater ? ScriptedPeer::DefaultReply(frame) : QByteArray();
    };
}

} // namespace

void TestConnection::disconnectDuringWait() {
    ScriptedPeer peer;
    links->Link(kCom, peer.SlavePath());
    TFormMain form;
    bool lampOff = false, timerStopped = false;
    QString rate;
    QElapsedTimer stopwatch;
    InsideFirstWait(
        peer,
        [&] {
            stopwatch.start();
            Press(form);
            lampOff = !form.Form().LedConnected->GetOn();
            timerStopped = !form.Timer1->isActive();
            rate = form.Form().LabelFreq->text();
        },
        false);
    form.ComPort1->SetComNumber(kCom);
    Press(form);
    QTRY_VERIFY(stopwatch.isValid());
    QVERIFY(lampOff);
    QVERIFY(timerStopped);
    QCOMPARE(rate, QStringLiteral("0 Hz"));
    QTRY_VERIFY(!form.ComPort1->Open()); // closed by the step whose wait ended
    QVERIFY2(stopwatch.elapsed() < 500, qPrintable(QString::number(stopwatch.elapsed())));
    QTRY_VERIFY(!form.ComThread());
    QCOMPARE(peer.frames.size(), 1);
}

void TestConnection::closeDuringWait() {
    ScriptedPeer peer;
    links->Link(kCom, peer.SlavePath());
    TFormMain form;
    form.show();
    bool closed = false;
    InsideFirstWait(
        peer,
        [&] {
            form.close();
            closed = true;
        },
        false);
    form.ComPort1->SetComNumber(kCom);
    Press(form);
    QTRY_VERIFY(closed);
    QVERIFY(!form.isVisible());
    QVERIFY(!form.Form().LedConnected->GetOn());
    QVERIFY(!form.Timer1->isActive());
    QVERIFY(!form.ComPort1->Open());
    QTRY_VERIFY(!form.ComThread());
    QCOMPARE(peer.frames.size(), 1);
}

void TestConnection::reconnectInsideOneWait() {
    ScriptedPeer peer;
    links->Link(kCom, peer.SlavePath());
    TFormMain form;
    QPointer<TRunComThread> first;
    bool reconnected = false;
    InsideFirstWait(
        peer,
        [&] {
            Press(form); // off
            Press(form); // and on again, both inside the first step's wait
            reconnected = form.Form().LedConnected->GetOn() && form.ComThread() != first.data();
        },
        true);
    form.ComPort1->SetComNumber(kCom);
    Press(form);
    first = form.ComThread();
    QTRY_VERIFY_WITH_TIMEOUT(peer.frames.size() >= 10, 5000);
    QVERIFY(reconnected);
    QTRY_VERIFY(first.isNull()); // the first worker ended and freed itself
    QVERIFY(form.ComPort1->Open());
    QVERIFY(form.ComThread());
    QVERIFY(form.Form().LedConnected->GetOn());
    // No step ran inside the waiting one: the next frame came only after its
    // time-out (a nested step would have sent within milliseconds).
    QVERIFY2(peer.frames[1].ms - peer.frames[0].ms >= 900,
             qPrintable(QString::number(peer.frames[1].ms - peer.frames[0].ms)));
    Press(form);
    QTRY_VERIFY(!form.ComPort1->Open());
}

// The port in use stands in the status bar while connected; a pulled line
// names the port and its device, and the next "Anslut" asks for a port again.
void TestConnection::pulledAdapterSwitchesTheLinkOff() {
    auto peer = std::make_unique<ScriptedPeer>();
    links->Link(kCom, peer->SlavePath());
    TFormMain form;
    QCOMPARE(form.PortStatus().Text(), QString());
    form.ComPort1->SetComNumber(kCom);
    Press(form);
    const QString device = peer->SlavePath();
    QCOMPARE(form.PortStatus().Text(), QStringLiteral("COM49 – %1, 19200 8N1").arg(device));
    auto* shown = form.statusBar()->findChild<QLabel*>(QStringLiteral("LabelPort"));
    QVERIFY(shown && shown->isVisibleTo(&form));
    QTRY_VERIFY(peer->frames.size() >= 5);
    // The adapter that comes back is made before the old one goes, so that
    // it gets a device of its own.
    auto back = std::make_unique<ScriptedPeer>();
    peer->Pull();
    QTRY_VERIFY_WITH_TIMEOUT(!form.Form().LedConnected->GetOn(), 5000);
    QTRY_VERIFY(!form.ComThread());
    QVERIFY(!form.ComPort1->Open());
    QVERIFY(!form.Timer1->isActive());
    QCOMPARE(form.Form().LabelFreq->text(), QStringLiteral("0 Hz"));
    QCOMPARE(form.PortStatus().Text(), QString());
    QCOMPARE(errorsShown.size(), 1);
    const QString lost = errorsShown.first();
    const QString start =
        QStringLiteral("Förbindelsen genom COM49 (%1) bröts: ").arg(device.mid(5));
    QVERIFY2(lost.startsWith(start), qPrintable(lost));
    // The real cause in Swedish: not glibc's English, nor the "try again"
    // of the read that found the line gone.
    QVERIFY2(lost == start + QString::fromUtf8("linjen stängdes i andra änden eller enheten "
                                               "försvann.") ||
                 lost == start + QString::fromUtf8("enheten finns inte längre (adaptern drogs "
                                                   "ut eller kopplades bort)."),
             qPrintable(lost));
    QCOMPARE(form.ComPort1->ComNumber(), 0);
    // Forgotten for the next open, but offered first again by the prompt.
    QCOMPARE(form.ComPort1->LastComNumber(), kCom);

    // The adapter is back, perhaps under another number: one press asks for
    // the port and connects anew, and every point is read again, for the
    // controller on the line may be another one.
    peer = std::move(back);
    links->Link(kCom, peer->SlavePath());
    QStringList listed;
    ChoosePortWhenAsked(kCom, listed, &form);
    Press(form);
    QVERIFY2(listed.contains(QStringLiteral("COM49 – %1").arg(peer->SlavePath().mid(5))),
             qPrintable(listed.join(u'|')));
    QVERIFY(form.Form().LedConnected->GetOn());
    QCOMPARE(form.ComPort1->ComNumber(), kCom);
    QCOMPARE(form.PortStatus().Text(),
             QStringLiteral("COM49 – %1, 19200 8N1").arg(peer->SlavePath()));
    QTRY_VERIFY_WITH_TIMEOUT(peer->frames.size() >= 44, 10000);
    QByteArray read = Codes(peer->Frames(), 0, 44);
    std::sort(read.begin(), read.end());
    QByteArray all = kAllCodes;
    std::sort(all.begin(), all.end());
    QCOMPARE(read, all);

    // An ordinary disconnect and connect reads only what is pending: the scan.
    Press(form);
    QTRY_VERIFY(!form.ComThread());
    peer->frames.clear();
    Press(form);
    QTRY_VERIFY(peer->frames.size() >= 13);
    for (const QByteArray& frame : peer->Frames().first(13))
        QVERIFY2(kScanned.contains(frame[2]), frame.constData());
    Press(form);
    QTRY_VERIFY(!form.ComPort1->Open());
}

// A chosen port whose device is gone fails as always, and is then forgotten:
// the next "Anslut" asks again instead of failing on the dead number.
void TestConnection::missingDeviceAsksAgain() {
    links->Link(kCom, links->Folder() + QStringLiteral("/unplugged"));
    TFormMain form;
    form.ComPort1->SetComNumber(kCom);
    Press(form);
    QCOMPARE(errorsShown,
             QStringList{QStringLiteral("ie_BadId - Specified comport doesn't exist.")});
    QVERIFY(!form.Form().LedConnected->GetOn());
    QCOMPARE(form.ComPort1->ComNumber(), 0);

    ScriptedPeer peer;
    links->Link(kCom + 1, peer.SlavePath());
    QStringList listed;
    ChoosePortWhenAsked(kCom + 1, listed, &form);
    Press(form);
    QVERIFY(!listed.isEmpty());
    QVERIFY(form.Form().LedConnected->GetOn());
    QCOMPARE(form.PortStatus().Text(),
             QStringLiteral("COM50 – %1, 19200 8N1").arg(peer.SlavePath()));
    Press(form);
    QTRY_VERIFY(!form.ComPort1->Open());
}

void TestConnection::silentPortIsForgotten_data() {
    QTest::addColumn<bool>("answers");
    QTest::newRow("a controller answers: the port stays") << true;
    QTest::newRow("not one reply: the port is forgotten") << false;
}

// A port from which not one reply came in a whole connection (the wrong
// port chosen, say a laptop's own ttyS0) is forgotten when the link goes
// off, so that the next "Anslut" asks again instead of keeping it for the run.
void TestConnection::silentPortIsForgotten() {
    QFETCH(bool, answers);
    ScriptedPeer peer;
    if (!answers)
        peer.Reply = [](const QByteArray&) { return QByteArray(); };
    links->Link(kCom, peer.SlavePath());
    TFormMain form;
    form.ComPort1->SetComNumber(kCom);
    Press(form);
    QVERIFY(form.Form().LedConnected->GetOn());
    QTRY_VERIFY_WITH_TIMEOUT(peer.frames.size() >= 2, 5000); // a time-out at least
    Press(form);
    QTRY_VERIFY(!form.ComThread());
    QCOMPARE(form.ComPort1->ComNumber(), answers ? kCom : 0);
    QVERIFY(errorsShown.isEmpty());
    if (answers)
        return;
    // The next "Anslut" asks for the port.
    QStringList listed;
    ChoosePortWhenAsked(kCom, listed, &form);
    Press(form);
    QVERIFY(!listed.isEmpty());
    QVERIFY(form.Form().LedConnected->GetOn());
    Press(form);
    QTRY_VERIFY(!form.ComThread());
}

void TestConnection::updateAllWhileDisconnectedSendsNothing() {
    TFormMain form;
    for (TZuIO* point : form.Image().Points())
        point->UpdateRequest = false;
    QTest::mouseClick(form.Form().ButtonUpdateAll, Qt::LeftButton);
    for (TZuIO* point : form.IOList()->Items.Snapshot())
        QVERIFY(point->UpdateRequest);
    QVERIFY(!form.ComPort1->Open());
    QCOMPARE(form.Form().Label98->text(), QStringLiteral("NoFrame"));
}

void TestConnection::stateLiveSwitchesTheSixPoints() {
    TFormMain form;
    const QByteArray live = "GHIJXB";
    QCheckBox* box = form.Form().CheckBoxStateLive;
    for (bool ticked : {true, false}) {
        QTest::mouseClick(box, Qt::LeftButton);
        QCOMPARE(box->isChecked(), ticked);
        for (char code : live) {
            TZuIO* point = form.Image().PointOfCode(code);
            QCOMPARE(point->AutoScan, ticked);
            QCOMPARE(TLineEditBox::LineEdit(*point)->isEnabled(), ticked);
            QVERIFY(TLineEditBox::LineEdit(*point)->isReadOnly());
        }
        QVERIFY(form.Image().PointOfCode('a')->AutoScan); // the others stay as they were
        QVERIFY(!form.Image().PointOfCode('M')->AutoScan);
    }
}
