/*
 * Tests the serial port class TApdComPort against pseudo-terminals that each test links to COM
 * numbers through a ComLinkFolderScope. init puts a fresh link scope in the file-wide pointer and
 * cleanup destroys it, so the links made in one test do not reach the next. Bytes sent with
 * PutString are read back on the pseudo-terminal, and bytes written there are collected by
 * Receive, which polls the port. ErrorCodeOf turns a thrown EAPDException into its code and
 * message so that failed opens and operations can be compared. Choose answers the port prompt when
 * it comes up as a modal form.
 */
#include "tst_comport.h"

#include "eapdexception.h"
#include "portnames.h"
#include "tapdcomport.h"
#include "tcomselectform.h"
#include "testpty.h"
#include "testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Null outside a test, because init creates it and cleanup resets it. The tests dereference it
// without a check.
std::unique_ptr<ComLinkFolderScope> links;

// Picks the entry whose item data is comNumber and clicks OK. The combo box is searched by data,
// not by text, so the wording of the entries does not matter here.
void Choose(TComSelectForm& form, int comNumber) {
    const int index = form.PortsComboBox()->findData(comNumber);
    // findData gives -1 when no entry carries the number, for example a port that the form did not
    // list.
    if (index < 0) {
        form.reject(); // the open fails, and the test with it
        return;
    }
    form.PortsComboBox()->setCurrentIndex(index);
    form.findChild<QPushButton*>(QStringLiteral("OkBtn"))->click();
}

// Reads what the port received, waiting up to two seconds for `count` characters.
QByteArray Receive(TApdComPort& port, qsizetype count) {
    QByteArray received;
    QDeadlineTimer deadline(2000);
    // Each pass lets the port take what waits on the line and then takes one character if one is
    // ready. It waits 1 ms only when none is ready, so a burst is drained without delay. On
    // timeout fewer than count characters come back, and the caller's compare reports that.
    while (received.size() < count && !deadline.hasExpired()) {
        port.ProcessCommunications();
        if (port.CharReady())
            received += port.GetChar();
        else
            QTest::qWait(1);
    }
    return received;
}

// Returns the ErrorCode of an EAPDException thrown by operation, or 0 when nothing is thrown.
// message is filled only when it is given, and other exception types pass through.
int ErrorCodeOf(const std::function<void()>& operation, QString* message = nullptr) {
    try {
        operation();
    } catch (const EAPDException& error) {
        if (message)
            *message = error.Message();
        return error.ErrorCode();
    }
    return 0;
}

} // namespace

// Each test links COM numbers such as 41 afresh in its own scope.
void TestComPort::init() {
    links = std::make_unique<ComLinkFolderScope>();
}

void TestComPort::cleanup() {
    links.reset();
}

void TestComPort::defaults() {
    TApdComPort port;
    QCOMPARE(port.ComNumber(), quint16(0));
    QCOMPARE(port.Baud(), 19200);
    QCOMPARE(port.DataBits, quint16(8));
    QCOMPARE(port.StopBits, quint16(1));
    QVERIFY(port.Parity == TApdComPort::TParity::pNone);
    QCOMPARE(port.HWFlowOptions, 0);
    QVERIFY(port.SWFlowOptions == TApdComPort::TSWFlowOptions::swfNone);
    QVERIFY(port.DTR && port.RTS && port.PromptForPort);
    QCOMPARE(port.InSize, quint16(4096));
    // Building the port opens nothing, although AutoOpen is on by default.
    QVERIFY(!port.Open());
}

void TestComPort::writesAndReadsInOrder() {
    TestPty pty;
    // Link makes COM41 name the pseudo-terminal's slave device, and QVERIFY stops the test if Link
    // reports failure.
    QVERIFY(links->Link(41, pty.SlavePath()));
    TApdComPort port;
    // With AutoOpen off the port opens only through SetOpen(true), so Open() reflects exactly that
    // call.
    port.AutoOpen = false;
    port.SetComNumber(41);
    port.SetOpen(true);
    QVERIFY(port.Open());
    port.SetOpen(true); // already open: nothing happens

    port.PutString(QByteArray(" RC\r"));
    QCOMPARE(pty.Read(4), QByteArray(" RC\r"));
    pty.Write(QByteArray(" C5A\r"));
    QCOMPARE(Receive(port, 5), QByteArray(" C5A\r"));
    // All five characters were taken, so nothing is left waiting.
    QVERIFY(!port.CharReady());

    port.SetOpen(false);
    QVERIFY(!port.Open());
    port.SetOpen(false); // already closed: nothing happens
    // Closing keeps the number, so a later SetOpen(true) goes to the same device.
    QCOMPARE(port.ComNumber(), quint16(41));
}

void TestComPort::charactersWaitBetweenCalls() {
    TestPty pty;
    QVERIFY(links->Link(41, pty.SlavePath()));
    TApdComPort port;
    port.SetComNumber(41);
    port.SetOpen(true);
    // Characters arrive in bursts while the program does other things.
    QByteArray sent;
    // Bursts 0 to 9 send 51 characters each and bursts 10 to 19 send 101 each, 1520 in all.
    // Receive must get every one of them, in order, within its two seconds.
    for (int burst = 0; burst < 20; ++burst) {
        const QByteArray chunk = QByteArray::number(burst).repeated(50) + '|';
        pty.Write(chunk);
        sent += chunk;
        QTest::qWait(2); // events run, nobody takes characters
    }
    QCOMPARE(Receive(port, sent.size()), sent);
}

void TestComPort::emptyStringSendsNothing() {
    TestPty pty;
    QVERIFY(links->Link(41, pty.SlavePath()));
    TApdComPort port;
    port.SetComNumber(41);
    port.SetOpen(true);
    port.PutString(QByteArray());
    port.PutString(QByteArray("Z"));
    // Asking for up to two characters gives only "Z", so the empty PutString put no byte on the
    // line.
    QCOMPARE(pty.Read(2, 200), QByteArray("Z"));
}

void TestComPort::openEmptiesBuffersAndFlushDiscards() {
    TestPty pty;
    QVERIFY(links->Link(41, pty.SlavePath()));
    pty.Write(QByteArray("stale")); // waits in the line before the port opens
    TApdComPort port;
    port.SetComNumber(41);
    port.SetOpen(true);
    QVERIFY(!port.CharReady());

    pty.Write(QByteArray("junk"));
    // QTRY_VERIFY retries until the junk has arrived, so the flush below has something to discard.
    QTRY_VERIFY(port.CharReady());
    port.FlushInBuffer();
    QVERIFY(!port.CharReady());
    pty.Write(QByteArray("K"));
    QCOMPARE(Receive(port, 1), QByteArray("K"));
    port.FlushOutBuffer(); // nothing queued: no failure
}

// Each row is an index into the operations array of the test below, and the order of the rows must
// match that array.
void TestComPort::closedPortOperationsFail_data() {
    QTest::addColumn<int>("operation");
    QTest::newRow("PutString") << 0;
    QTest::newRow("CharReady") << 1;
    QTest::newRow("GetChar") << 2;
    QTest::newRow("FlushInBuffer") << 3;
    QTest::newRow("FlushOutBuffer") << 4;
    QTest::newRow("ProcessCommunications") << 5;
    QTest::newRow("PutString of nothing") << 6;
}

void TestComPort::closedPortOperationsFail() {
    QFETCH(int, operation);
    TestPty pty;
    QVERIFY(links->Link(41, pty.SlavePath()));
    TApdComPort port;
    port.AutoOpen = false;
    port.SetComNumber(41);
    // Every call is made on a port that was never opened. AutoOpen is off, so no call opens the
    // port first.
    const std::function<void()> operations[] = {
        [&] { port.PutString("x"); },   [&] { port.CharReady(); },
        [&] { port.GetChar(); },        [&] { port.FlushInBuffer(); },
        [&] { port.FlushOutBuffer(); }, [&] { port.ProcessCommunications(); },
        [&] { port.PutString({}); },
    };
    QString message;
    // Every operation, even an empty PutString, must throw ecNotOpen rather than do nothing.
    QCOMPARE(ErrorCodeOf(operations[operation], &message), ecNotOpen);
    QCOMPARE(message, QStringLiteral("ie_NOpen - device not open"));
    QVERIFY(!port.Open());
}

void TestComPort::autoOpenOpensOnFirstUse() {
    TestPty pty;
    QVERIFY(links->Link(41, pty.SlavePath()));
    TApdComPort port;
    QVERIFY(port.AutoOpen);
    port.SetComNumber(41);
    // With AutoOpen on, the first PutString opens COM41 by itself and then sends.
    port.PutString("A");
    QVERIFY(port.Open());
    QCOMPARE(pty.Read(1), QByteArray("A"));
}

void TestComPort::missingDeviceIsBadId_data() {
    QTest::addColumn<int>("comNumber");
    QTest::addColumn<bool>("dangling");
    QTest::newRow("link to nothing") << 42 << true;
    QTest::newRow("no link, no fixed device") << 45 << false;
}

void TestComPort::missingDeviceIsBadId() {
    QFETCH(int, comNumber);
    QFETCH(bool, dangling);
    // Only the dangling row makes a link, to a path in the scope's folder that is never created.
    // COM45 gets no link at all, and both rows must fail with ecBadId.
    if (dangling)
        QVERIFY(links->Link(comNumber, links->Folder() + QStringLiteral("/gone")));
    TApdComPort port;
    port.SetComNumber(quint16(comNumber));
    QString message;
    QCOMPARE(ErrorCodeOf([&] { port.SetOpen(true); }, &message), ecBadId);
    QCOMPARE(message, QStringLiteral("ie_BadId - Specified comport doesn't exist"));
    QVERIFY(!port.Open());
}

void TestComPort::promptCancelledThenChosen() {
    TestPty pty;
    QVERIFY(links->Link(43, pty.SlavePath()));
    TApdComPort port;
    port.AutoOpen = false;

    // The port has no number yet, so SetOpen(true) brings up the prompt, and this handler cancels
    // it. The open fails with ecNoPortSelected and the number stays 0.
    OnModal<TComSelectForm>([](TComSelectForm* form) {
        form->findChild<QPushButton*>(QStringLiteral("AbortBtn"))->click();
    });
    QString message;
    QCOMPARE(ErrorCodeOf([&] { port.SetOpen(true); }, &message), ecNoPortSelected);
    QCOMPARE(message, QStringLiteral("The ComNumber property of the TApdComPort has not been set"));
    QVERIFY(!port.Open());
    QCOMPARE(port.ComNumber(), quint16(0));

    int prompts = 0;
    OnModal<TComSelectForm>([&](TComSelectForm* form) {
        ++prompts;
        Choose(*form, 43);
    });
    // The prompt comes up once, Choose picks COM43, and the port opens with that number.
    port.SetOpen(true);
    QCOMPARE(prompts, 1);
    QVERIFY(port.Open());
    QCOMPARE(port.ComNumber(), quint16(43));
    port.PutString("1");
    QCOMPARE(pty.Read(1), QByteArray("1"));

    // The number stays: reconnecting asks nothing.
    port.SetOpen(false);
    port.SetOpen(true);
    QVERIFY(port.Open());
    QCOMPARE(prompts, 1);
}

void TestComPort::portHeldByAnotherProgram() {
    TestPty pty;
    QVERIFY(links->Link(46, pty.SlavePath()));
    QProcess holder;
    // The helper program opens the slave device and prints "held". Waiting for that line makes
    // sure the device is held before the port tries it.
    holder.start(QStringLiteral(PORTHOLDER_PATH), {pty.SlavePath()});
    QVERIFY(holder.waitForStarted());
    QTRY_VERIFY(holder.canReadLine());
    QCOMPARE(holder.readLine().trimmed(), QByteArray("held"));

    // The port still exists but reads Busy, so opening fails with ecAlreadyOpen rather than
    // ecBadId.
    QVERIFY(TApdComPort::PortExists(46));
    QVERIFY(TApdComPort::PortState(46) == TPortState::Busy);
    TApdComPort port;
    port.SetComNumber(46);
    QString message;
    QCOMPARE(ErrorCodeOf([&] { port.SetOpen(true); }, &message), ecAlreadyOpen);
    QCOMPARE(message, QStringLiteral("ie_Open - device already open"));
    QVERIFY(!port.Open());

    // Closing the helper's input ends its read loop, so it closes the device and exits. After that
    // the same port object opens.
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished());
    port.SetOpen(true);
    QVERIFY(port.Open());
}

void TestComPort::newNumberReopensOpenPort() {
    TestPty first;
    TestPty second;
    QVERIFY(links->Link(41, first.SlavePath()));
    QVERIFY(links->Link(47, second.SlavePath()));
    TApdComPort port;
    port.SetComNumber(41);
    port.SetOpen(true);
    // Changing the number of an open port reopens it on COM47: the byte reaches second, and first
    // stays silent.
    port.SetComNumber(47);
    QVERIFY(port.Open());
    port.PutString("2");
    QCOMPARE(second.Read(1), QByteArray("2"));
    QCOMPARE(first.Read(1, 100), QByteArray());
    port.SetBaud(9600); // takes effect on the open port without failing
    QCOMPARE(port.Baud(), 9600);
}

void TestComPort::lostLineNamesTheCause_data() {
    QTest::addColumn<bool>("deviceThere");
    QTest::addColumn<QString>("systemText");
    QTest::addColumn<QString>("reason");
    // The rows expect the closed-line text whenever the device file is there and the system text
    // is a try-again, an input/output error or empty. They expect the gone-device text when the
    // file is missing, and otherwise the system text in Swedish.
    const QString closed = QString::fromUtf8("linjen stängdes i andra änden eller enheten försvann.");
    QTest::newRow("hang-up read as try again") << true << "Resource temporarily unavailable"
                                               << closed;
    QTest::newRow("input/output error") << true << "Input/output error" << closed;
    QTest::newRow("no text") << true << "" << closed;
    QTest::newRow("device gone") << false << "Resource temporarily unavailable"
                                 << QString::fromUtf8("enheten finns inte längre (adaptern drogs "
                                                      "ut eller kopplades bort).");
    QTest::newRow("another cause, in Swedish") << true << "Permission denied"
                                               << QString::fromUtf8("Åtkomst nekas");
}

void TestComPort::lostLineNamesTheCause() {
    QFETCH(bool, deviceThere);
    QFETCH(QString, systemText);
    QFETCH(QString, reason);
    // Only whether a file exists at the path differs between rows, and the file is empty.
    QTemporaryDir folder;
    const QString device = folder.filePath(QStringLiteral("ttyUSB0"));
    if (deviceThere)
        WriteFile(device, QByteArray());
    QCOMPARE(LostLineReason(device, systemText), reason);
}
