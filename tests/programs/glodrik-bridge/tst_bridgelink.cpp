#include "tst_bridgelink.h"

#include "bridgelink.h"
#include "frames.h"
#include "parameterkeys.h"
#include "scriptedpeer.h"
#include "serialline.h"
#include "simprocess.h"
#include "testpty.h"
#include "tprocessimage.h"
#include "tzuiolist.h"

#include <QSignalSpy>

using namespace std::chrono;

namespace {

constexpr int kCom = 41;

struct LinkFixture {
    ComLinkFolderScope links;
    TSimulatorProcess simulator{kCom};
    QObject owner; // the points' owner: they go with it
    TProcessImage image{&owner, [](TZuIO* point) { RequestWrite(*point); }};
    TBridgeLink link{image};
    QStringList log;

    LinkFixture() {
        link.OnLog = [this](const QString& line) { log.append(line); };
    }
    bool AllRead() const {
        return std::none_of(image.Points().begin(), image.Points().end(),
                            [](const TZuIO* point) { return point->UpdateRequest; });
    }
};

} // namespace

void TestBridgeLink::readsEveryPointThenScans() {
    LinkFixture f;
    QVERIFY(f.simulator.Started());
    f.link.Start(f.simulator.Port());
    QTRY_VERIFY2_WITH_TIMEOUT(f.AllRead(), qPrintable(f.log.join(u'\n')), 10000);
    QCOMPARE(f.link.State(), TBridgeLink::TState::Answering);
    // Every value the simulator holds reached its point, the set point and
    // the version among them.
    const QHash<char, int> held = f.simulator.Holdings();
    QVERIFY(!held.isEmpty());
    QCOMPARE(f.image.PointOfCode('U')->Value(), held.value('U'));
    QCOMPARE(f.image.PointOfCode('V')->TextValue, QStringLiteral("1.07"));
    // Then the scanned points, again and again.
    const quint64 before = f.link.Replies();
    RunEventLoop(2000);
    const quint64 replies = f.link.Replies() - before;
    // How near the line's pace it comes is the benchmark's business (the
    // test machine may be busy); here only that the scan goes on.
    QVERIFY2(replies > 20, qPrintable(QString::number(replies)));
    QCOMPARE(f.log.first().contains(QStringLiteral("open")), true);
}

void TestBridgeLink::parametersAreReadAgainEachInterval() {
    LinkFixture f;
    QVERIFY(f.simulator.Started());
    f.link.SetParameterInterval(std::chrono::seconds(1));
    f.link.Start(f.simulator.Port());
    QTRY_VERIFY_WITH_TIMEOUT(f.AllRead(), 10000);
    const auto reads = [&f](const char* frame) {
        return f.simulator.Received().filter(QLatin1String(frame)).size();
    };
    const qsizetype setPoint = reads("RU"), version = reads("RV");
    RunEventLoop(3500);
    // The set point, a parameter, three times more; the version, read once
    // at the start and not a parameter, not again.
    QVERIFY2(reads("RU") - setPoint >= 2 && reads("RU") - setPoint <= 4,
             qPrintable(QString::number(reads("RU") - setPoint)));
    QCOMPARE(reads("RV"), version);
}

void TestBridgeLink::lateRepliesAnswerNoOtherRequest() {
    // One reply in ten comes 1.3 s late: after its request's time-out,
    // while the next request waits for its own.
    ComLinkFolderScope links;
    TSimulatorProcess simulator(kCom, {QStringLiteral("--late"), QStringLiteral("10"),
                                       QStringLiteral("--seed"), QStringLiteral("7")});
    QVERIFY(simulator.Started());
    QObject owner; // the points' owner: they go with it
    TProcessImage image(&owner, {});
    TBridgeLink link(image);
    link.Start(simulator.Port());
    QTRY_VERIFY_WITH_TIMEOUT(std::none_of(image.Points().begin(), image.Points().end(),
                                          [](const TZuIO* point) { return point->UpdateRequest; }),
                             60000);
    // A point counts as read only from its own reply: every parameter holds
    // the simulator's value, none a value it never sent.
    const QHash<char, int> held = simulator.Holdings();
    for (const ParameterKey& key : ParameterKeys()) {
        const TZuIO& point = ParameterPoint(image, key);
        if (key.Counter)
            continue; // it runs on
        QVERIFY2(point.Value() == held.value(point.MsgCode()), key.Key);
    }
}

void TestBridgeLink::pulledLineIsOpenedAgain() {
    LinkFixture f;
    QVERIFY(f.simulator.Started());
    QSignalSpy lost(&f.link, &TBridgeLink::LineLost);
    f.link.Start(f.simulator.Port());
    QTRY_COMPARE_WITH_TIMEOUT(f.link.State(), TBridgeLink::TState::Answering, 10000);
    f.simulator.Pull();
    QTRY_COMPARE_WITH_TIMEOUT(f.link.State(), TBridgeLink::TState::Closed, 5000);
    QCOMPARE(lost.count(), 1);
    // Nothing to open while pulled: tried again, logged once.
    QTest::qWait(6000);
    QCOMPARE(f.link.State(), TBridgeLink::TState::Closed);
    const auto cannotOpen = [&f] { return f.log.filter(QStringLiteral("cannot open")).size(); };
    QCOMPARE(cannotOpen(), 1);
    f.simulator.Plug();
    QTRY_COMPARE_WITH_TIMEOUT(f.link.State(), TBridgeLink::TState::Answering, 8000);
    QTRY_VERIFY_WITH_TIMEOUT(f.AllRead(), 5000);
}

void TestBridgeLink::silentControllerIsAskedEveryRetry() {
    ComLinkFolderScope links;
    TSimulatorProcess simulator(kCom, {QStringLiteral("--drop"), QStringLiteral("100")});
    QVERIFY(simulator.Started());
    QObject owner; // the points' owner: they go with it
    TProcessImage image(&owner, {});
    TBridgeLink link(image);
    QStringList log;
    link.OnLog = [&log](const QString& line) { log.append(line); };
    link.Start(simulator.Port());
    QTRY_COMPARE_WITH_TIMEOUT(link.State(), TBridgeLink::TState::Waiting, 3000);
    QTRY_COMPARE_WITH_TIMEOUT(link.State(), TBridgeLink::TState::Silent, 6000);
    RunEventLoop(15500);
    // A request a second until the silence is plain (at 0, 1 and 2 s), then
    // one every five (7, 12, 17 s).
    const QList<double> times = simulator.ReceivedTimes();
    QVERIFY2(times.size() >= 5 && times.size() <= 7, qPrintable(QString::number(times.size())));
    QVERIFY(times[1] - times[0] < 1.3);
    const double lastGap = times.last() - times[times.size() - 2];
    QVERIFY2(lastGap > 4.5 && lastGap < 5.8, qPrintable(QString::number(lastGap)));
    QCOMPARE(log.filter(QStringLiteral("silent")).size(), 1);
}

void TestBridgeLink::controllerAnsweringAgainIsReadAfresh() {
    LinkFixture f;
    QVERIFY(f.simulator.Started());
    f.link.Start(f.simulator.Port());
    QTRY_VERIFY_WITH_TIMEOUT(f.AllRead(), 10000);
    f.simulator.Signal(SIGSTOP);
    QTRY_COMPARE_WITH_TIMEOUT(f.link.State(), TBridgeLink::TState::Silent, 6000);
    f.simulator.Signal(SIGCONT);
    QTRY_COMPARE_WITH_TIMEOUT(f.link.State(), TBridgeLink::TState::Answering, 8000);
    QTRY_VERIFY_WITH_TIMEOUT(f.AllRead(), 5000);
    // The parameters as well as the scanned points were asked for again.
    QVERIFY(f.simulator.Received().filter(QStringLiteral("RU")).size() >= 2);
    QCOMPARE(f.log.filter(QStringLiteral("answers")).size(), 2);
}

void TestBridgeLink::remoteWriteGoesOutAndIsAnswered() {
    LinkFixture f;
    QVERIFY(f.simulator.Started());
    QList<TZuIO*> answered;
    f.link.Scheduler().OnWriteAnswered = [&answered](TZuIO* point) { answered.append(point); };
    f.link.Start(f.simulator.Port());
    QTRY_VERIFY_WITH_TIMEOUT(f.AllRead(), 10000);
    TZuIO* setPoint = f.image.PointOfCode('U');
    setPoint->SetValue(0x2BC);
    QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 1, 3000);
    QCOMPARE(answered.first(), setPoint);
    QVERIFY(f.simulator.Received().filter(QStringLiteral("WU02BC")).size() == 1);
    QCOMPARE(f.simulator.Holdings().value('U'), 0x2BC);
}

namespace {

// The reply a controller gives to a read of the point: two hex digits for
// a byte, four for a word, the version's text.
QByteArray ProperReply(const TZuIO& point) {
    const char code = point.MsgCode();
    switch (point.Type()) {
    case IOType::sByte:
        return QByteArray(" ") + code + "05\r";
    case IOType::sWord:
    case IOType::SignsWord:
        return QByteArray(" ") + code + (code == 'U' ? "02A8\r" : "0010\r");
    case IOType::sString:
        return QByteArray(" ") + code + "1.07\r";
    case IOType::sBit:
        break;
    }
    return {};
}

} // namespace

void TestBridgeLink::repliesThatAnswerNoRequestAreRefused_data() {
    QTest::addColumn<char>("asked"); // the point whose reads get `reply`
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("answered"); // whether `reply` holds its answer
    QTest::newRow("a byte point with four digits") << 'K' << QByteArray(" K0123\r") << false;
    QTest::newRow("a word point with two digits") << 'U' << QByteArray(" U12\r") << false;
    QTest::newRow("a reply of another point") << 'K' << QByteArray(" U1234\r") << false;
    QTest::newRow("a reply nobody asked for, then the answer")
        << 'K' << QByteArray(" U1234\r K05\r") << true;
    QTest::newRow("not hex digits") << 'K' << QByteArray(" KZZ\r") << false;
}

void TestBridgeLink::repliesThatAnswerNoRequestAreRefused() {
    QFETCH(char, asked);
    QFETCH(QByteArray, reply);
    QFETCH(bool, answered);
    ScriptedPeer peer;
    QObject owner; // the points' owner: they go with it
    TProcessImage image(&owner, {});
    peer.Reply = [&](const QByteArray& frame) -> QByteArray {
        if (frame.size() < 4 || frame[1] != 'R')
            return {};
        if (frame[2] == asked)
            return reply;
        const TZuIO* point = image.PointOfCode(frame[2]);
        return point ? ProperReply(*point) : QByteArray();
    };
    // Every value a point takes is one the controller gave it.
    QStringList wrong;
    image.IOList()->OnRead = [&wrong](TZuIO& point) {
        if (QByteArray(" ") + point.MsgCode() +
                (point.Type() == IOType::sString
                     ? point.TextValue.toLatin1()
                     : QByteArray::number(point.Value(), 16)
                           .toUpper()
                           .rightJustified(point.Type() == IOType::sByte ? 2 : 4, '0')) +
                '\r' !=
            ProperReply(point))
            wrong.append(point.Title() + u'=' + QString::number(point.Value(), 16));
    };
    TBridgeLink link(image);
    link.Start(peer.SlavePath());
    TZuIO& point = *image.PointOfCode(asked);
    const auto requests = [&peer, asked] {
        return std::count_if(peer.frames.begin(), peer.frames.end(),
                             [asked](const ScriptedPeer::Received& r) {
                                 return r.frame.size() > 2 && r.frame[2] == asked;
                             });
    };
    if (answered)
        QTRY_VERIFY_WITH_TIMEOUT(!point.UpdateRequest, 10000);
    else
        // Refused, the request is no answered one: asked again.
        QTRY_VERIFY_WITH_TIMEOUT(requests() >= 2, 10000);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u' ')));
    QCOMPARE(point.UpdateRequest, !answered);
    // The other points were read all the same, from their own replies.
    QTRY_VERIFY_WITH_TIMEOUT(std::none_of(image.Points().begin(), image.Points().end(),
                                          [&point](const TZuIO* other) {
                                              return other != &point && other->UpdateRequest;
                                          }),
                             10000);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u' ')));
}

void TestBridgeLink::serialLineKeepsWhatTheDriverCannotTake() {
    TestPty pty;
    TSerialLine line;
    QVERIFY2(line.Open(pty.SlavePath()), qPrintable(line.Error()));
    // Far more than the driver takes while nobody reads the other end.
    QByteArray sent;
    for (int i = 0; i < 20; ++i) {
        const QByteArray piece(10 * 1024, char('a' + i));
        QVERIFY(line.Write(piece));
        sent += piece;
    }
    QVERIFY(line.Pending() > 0);
    // Read at last: everything comes, in order, as the driver takes it.
    QByteArray received;
    QTRY_VERIFY_WITH_TIMEOUT((received += pty.ReadAvailable()).size() >= sent.size(), 10000);
    QCOMPARE(received.size(), sent.size());
    QVERIFY(received == sent);
    QCOMPARE(line.Pending(), 0);
    QVERIFY(line.IsOpen());
}

void TestBridgeLink::aFloodEndsTheRelay() {
    TestPty pty;
    QObject owner;
    TProcessImage image{&owner, [](TZuIO* point) { RequestWrite(*point); }};
    TBridgeLink link{image};
    link.Start(pty.SlavePath());
    QByteArray toClient;
    link.BeginRelay([&toClient](const QByteArray& bytes) { toClient += bytes; });
    // A technician's frame goes out once the bridge's own request is over.
    QVERIFY(link.RelayToLine(" RV\r"));
    QByteArray line;
    QTRY_VERIFY_WITH_TIMEOUT((line += pty.ReadAvailable()).contains(" RV\r"), 5000);
    // Kilobytes in one go are kept for the line; a flood beyond what the
    // relay holds is not taken.
    QVERIFY(link.RelayToLine(QByteArray(8 * 1024, 'x')));
    bool taken = true;
    for (int i = 0; i < 4 && taken; ++i)
        taken = link.RelayToLine(QByteArray(48 * 1024, 'x'));
    QVERIFY(!taken);
    QVERIFY(link.State() != TBridgeLink::TState::Closed); // the line itself holds
}
