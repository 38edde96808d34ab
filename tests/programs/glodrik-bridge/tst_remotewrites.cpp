#include "tst_remotewrites.h"

#include "auditlog.h"
#include "bridgeconfig.h"
#include "coresupport.h"
#include "frames.h"
#include "remotewrites.h"
#include "tprocessimage.h"
#include "tzuio.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

struct WritesFixture {
    QObject owner; // the points' owner: they go with it
    TProcessImage image{&owner, [](TZuIO* point) { RequestWrite(*point); }};
    TBridgeConfig config;
    QList<TTopic> topics = BridgeTopics(image);
    QDateTime now{QDate(2026, 12, 13), QTime(12, 0)};
    bool answering = true;
    QList<QPair<QString, QJsonObject>> results;
    QStringList audit;
    TAuditLog* auditLog = nullptr; // the file's audit too, where set
    std::unique_ptr<TRemoteWrites> writes;

    // `read`: every value read once, as the link does before anything is
    // written; else none yet, as just after a start.
    explicit WritesFixture(bool read = true) {
        config.Write.Bounds = {{QStringLiteral("TempSet"), 50, 85},
                               {QStringLiteral("T1"), 1, 90},
                               {QStringLiteral("Integrator"), -100, 100},
                               // Even where the file could hold it, the counter stays unwritten.
                               {QStringLiteral("DriftTid"), 0, 65535}};
        config.Write.MaxPerHour = 3;
        if (read) {
            for (TZuIO* point : image.Points())
                point->UpdateRequest = false;
            image.Point(QStringLiteral("EETempSet"))->UpdateWithNoEvent(70);
            image.Point(QStringLiteral("T1"))->UpdateWithNoEvent(100);
        }
        writes = std::make_unique<TRemoteWrites>(
            config, topics,
            [this](const QString& id, const QByteArray& json) {
                results.append({id, QJsonDocument::fromJson(json).object()});
            },
            [this](const QString& line, bool wentOut) {
                audit.append(line);
                if (auditLog)
                    auditLog->Append(line, wentOut);
            },
            [this] { return now; });
        writes->Answering = [this] { return answering; };
        if (read)
            for (TZuIO* point : image.Points())
                writes->Read(*point);
    }
    // The frames waiting to go out, in point order.
    QStringList Pending() const {
        QStringList frames;
        for (const TZuIO* point : image.Points())
            if (point->WriteRequest)
                frames.append(QString::fromLatin1(point->WriteMsg));
        return frames;
    }
    // Sends a command; true when it was written (a frame waits). What
    // waits is then answered and read back, as the poll would.
    bool Written(const char* id, const QByteArray& payload) {
        writes->Command(QString::fromLatin1(id), payload, false);
        const bool written = !Pending().isEmpty();
        for (TZuIO* point : image.Points()) {
            if (!point->WriteRequest)
                continue;
            point->WriteRequest = false;
            writes->WriteAnswered(*point);
            writes->Read(*point);
            point->UpdateRequest = false; // read: the link's poll clears it
        }
        return written;
    }
};

} // namespace

void TestRemoteWrites::commandIsAcceptedOrRefused_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("retained");
    QTest::addColumn<bool>("answering");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("frame"); // empty: nothing written

    const auto row = [](const char* name, const char* id, const QByteArray& payload, bool ok,
                        const char* reason, const char* frame = "") {
        QTest::newRow(name) << QString::fromLatin1(id) << payload << false << true << ok
                            << QString::fromLatin1(reason) << QString::fromLatin1(frame);
    };
    row("a set point within bounds", "tempset", "72", true, "written", " WU0048\r");
    row("the lower bound itself", "tempset", "50", true, "written", " WU0032\r");
    row("the upper bound itself", "tempset", "85", true, "written", " WU0055\r");
    row("a time, as the box converts it", "t1", "9.97", true, "written", " WM0098\r");
    row("the value it holds", "tempset", "70", true, "unchanged");
    row("the same value, written otherwise", "tempset", "70.0", true, "unchanged");
    row("a negative value for a word without sign", "integrator", "-12", false,
        "does not fit the parameter");
    row("below the bounds", "tempset", "49.99", false, "outside 50..85");
    row("below the bounds once converted", "t1", "1", false, "outside 1..90 once converted: 0.99");
    row("above the bounds", "tempset", "85.01", false, "outside 50..85");
    for (const char* payload :
         {"7x", "", " 72", "72 ", "+72", "72.", ".5", "1e2", "72,5", "0x48", "--72", "72\n"})
        row(qPrintable(QStringLiteral("not a plain number: '%1'").arg(QLatin1String(payload))),
            "tempset", payload, false, "not a plain number");
    row("a parameter [write] leaves out", "larmtemp", "72", false, "not allowed by [write]");
    row("the counter, even if allowed", "drifttid", "5", false, "never written remotely");
    row("an output", "skruv", "1", false, "never written remotely");
    row("an alarm bit", "larm_pellets_slut", "0", false, "never written remotely");
    row("a measured value", "temperatur", "20", false, "never written remotely");
    row("no such value", "nothing", "1", false, "no such value");
    QTest::newRow("a retained command")
        << "tempset" << QByteArray("72") << true << true << false << "retained command"
        << "";
    QTest::newRow("the controller silent") << "tempset" << QByteArray("72") << false << false
                                           << false << "the controller does not answer"
                                           << "";
}

void TestRemoteWrites::commandIsAcceptedOrRefused() {
    QFETCH(QString, id);
    QFETCH(QByteArray, payload);
    QFETCH(bool, retained);
    QFETCH(bool, answering);
    QFETCH(bool, ok);
    QFETCH(QString, reason);
    QFETCH(QString, frame);
    WritesFixture f;
    f.answering = answering;
    f.writes->Command(id, payload, retained);
    QCOMPARE(f.Pending(), frame.isEmpty() ? QStringList() : QStringList{frame});
    if (!frame.isEmpty()) {
        // The result waits for the controller's answer and the read back.
        QVERIFY(f.results.isEmpty());
        return;
    }
    QCOMPARE(f.results.size(), 1);
    QCOMPARE(f.results[0].first, id);
    QCOMPARE(f.results[0].second.value(QStringLiteral("ok")).toBool(), ok);
    QVERIFY2(f.results[0].second.value(QStringLiteral("reason")).toString().contains(reason),
             qPrintable(f.results[0].second.value(QStringLiteral("reason")).toString()));
    QCOMPARE(f.audit.size(), 1);
    QVERIFY(f.audit[0].contains(ok ? QStringLiteral("ok") : QStringLiteral("refused")));
}

void TestRemoteWrites::writesAreSpacedAndCountedPerHour() {
    WritesFixture f; // at most 3 writes an hour
    const QDateTime start = f.now;
    QVERIFY(f.Written("tempset", "71"));
    f.now = start.addSecs(9);
    QVERIFY(!f.Written("tempset", "72")); // the same parameter within 10 s
    QVERIFY(f.results.last()
                .second.value(QStringLiteral("reason"))
                .toString()
                .contains(QStringLiteral("10 s")));
    QVERIFY(f.Written("t1", "20")); // another one may
    f.now = start.addSecs(10);
    QVERIFY(f.Written("tempset", "72"));
    // Three went out in this hour: a fourth waits until the first is an hour old.
    f.now = start.addSecs(30);
    QVERIFY(!f.Written("t1", "30"));
    QVERIFY(f.results.last()
                .second.value(QStringLiteral("reason"))
                .toString()
                .contains(QStringLiteral("3 writes in the last hour")));
    // An unchanged value is acknowledged all the same, and costs nothing.
    f.writes->Command(QStringLiteral("tempset"), "72", false);
    QCOMPARE(f.results.last().second.value(QStringLiteral("reason")).toString(),
             QStringLiteral("unchanged"));
    f.now = start.addSecs(3599);
    QVERIFY(!f.Written("t1", "30"));
    f.now = start.addSecs(3600);
    QVERIFY(f.Written("t1", "30"));
}

void TestRemoteWrites::writeIsReadBackOrGivenUp() {
    WritesFixture f;
    TZuIO& setPoint = *f.image.Point(QStringLiteral("EETempSet"));
    f.writes->Command(QStringLiteral("tempset"), "72", false);
    QVERIFY(setPoint.WriteRequest);
    // The write's own reply is no read back: the result waits for the next read.
    setPoint.UpdateWithNoEvent(72);
    f.writes->Read(setPoint);
    QVERIFY(f.results.isEmpty());
    setPoint.WriteRequest = false;
    f.writes->WriteAnswered(setPoint);
    QVERIFY(setPoint.UpdateRequest);
    setPoint.UpdateWithNoEvent(71); // the controller kept another value
    f.writes->Read(setPoint);
    QCOMPARE(f.results.size(), 1);
    QCOMPARE(f.results[0].second.value(QStringLiteral("ok")).toBool(), true);
    QCOMPARE(f.results[0].second.value(QStringLiteral("value")).toDouble(), 71.0);
    QVERIFY(f.audit[0].contains(QStringLiteral("was 70")));

    // A write the controller never answers is given up after 10 s, and does
    // not go out later when the line is back.
    f.now = f.now.addSecs(20);
    f.writes->Command(QStringLiteral("t1"), "20", false);
    TZuIO& t1 = *f.image.Point(QStringLiteral("T1"));
    QVERIFY(t1.WriteRequest);
    f.now = f.now.addSecs(9);
    f.writes->Tick();
    QCOMPARE(f.results.size(), 1);
    f.now = f.now.addSecs(1);
    f.writes->Tick();
    QCOMPARE(f.results.size(), 2);
    QCOMPARE(f.results[1].second.value(QStringLiteral("ok")).toBool(), false);
    QCOMPARE(f.results[1].second.value(QStringLiteral("reason")).toString(),
             QStringLiteral("no answer from the controller"));
    QVERIFY(!t1.WriteRequest);
    QVERIFY(t1.UpdateRequest);
}

void TestRemoteWrites::writeUnderWayWhenTheLinkGoesDown() {
    WritesFixture f;
    TZuIO& setPoint = *f.image.Point(QStringLiteral("EETempSet"));
    // Not yet answered: given up, never sent later, the value as it was.
    f.writes->Command(QStringLiteral("tempset"), "72", false);
    QVERIFY(setPoint.WriteRequest);
    f.writes->LinkDown(QStringLiteral("the line was lost"));
    QCOMPARE(f.results.size(), 1);
    QCOMPARE(f.results[0].second.value(QStringLiteral("ok")).toBool(), false);
    QCOMPARE(f.results[0].second.value(QStringLiteral("reason")).toString(),
             QStringLiteral("the line was lost"));
    QCOMPARE(f.results[0].second.value(QStringLiteral("value")).toDouble(), 70.0);
    QVERIFY(!setPoint.WriteRequest);
    QCOMPARE(setPoint.Value(), 70);
    QVERIFY(setPoint.UpdateRequest);

    // Answered, not read back: carried out, its value unconfirmed.
    TZuIO& t1 = *f.image.Point(QStringLiteral("T1"));
    f.writes->Command(QStringLiteral("t1"), "20", false);
    t1.WriteRequest = false;
    f.writes->WriteAnswered(t1);
    f.writes->LinkDown(QStringLiteral("the controller fell silent"));
    QCOMPARE(f.results.size(), 2);
    QCOMPARE(f.results[1].second.value(QStringLiteral("ok")).toBool(), true);
    QCOMPARE(f.results[1].second.value(QStringLiteral("reason")).toString(),
             QStringLiteral("written, not read back"));

    // A write on the line when its time is up gets its answer or time-out first.
    bool onTheLine = true;
    f.writes->OnTheLine = [&onTheLine](const TZuIO&) { return onTheLine; };
    f.now = f.now.addSecs(20);
    setPoint.UpdateRequest = false;
    f.writes->Command(QStringLiteral("tempset"), "75", false);
    f.now = f.now.addSecs(11);
    f.writes->Tick();
    QCOMPARE(f.results.size(), 2);
    onTheLine = false;
    f.writes->Tick();
    QCOMPARE(f.results.size(), 3);
    QCOMPARE(f.results[2].second.value(QStringLiteral("reason")).toString(),
             QStringLiteral("no answer from the controller"));
}

void TestRemoteWrites::valueNotReadYetIsNotJudged() {
    WritesFixture f;
    TZuIO& setPoint = *f.image.Point(QStringLiteral("EETempSet"));
    setPoint.UpdateRequest = true; // the link reads it again (a new connection)
    // Even the value it held would be no answer: nothing is acknowledged or written.
    f.writes->Command(QStringLiteral("tempset"), "70", false);
    QCOMPARE(f.results.size(), 1);
    QCOMPARE(f.results[0].second.value(QStringLiteral("reason")).toString(),
             QStringLiteral("not read yet"));
    QVERIFY(!setPoint.WriteRequest);
}

void TestRemoteWrites::resultValueIsTheControllers() {
    WritesFixture f(false); // just started: nothing read yet
    TZuIO& setPoint = *f.image.Point(QStringLiteral("EETempSet"));
    const auto value = [&f](qsizetype i) {
        return f.results[i].second.value(QStringLiteral("value"));
    };
    // Not read: no value at all, rather than the point's 0.
    f.writes->Command(QStringLiteral("tempset"), "72", false);
    QCOMPARE(f.results.size(), 1);
    QVERIFY2(value(0).isNull(), qPrintable(QString::number(value(0).toDouble())));
    QVERIFY(f.audit[0].endsWith(QStringLiteral("value -")));

    setPoint.UpdateWithNoEvent(70);
    setPoint.UpdateRequest = false;
    f.writes->Read(setPoint);
    f.writes->Command(QStringLiteral("tempset"), "72", false);
    QVERIFY(setPoint.WriteRequest);
    // While the write is under way the controller still holds 70, whatever
    // the point shows; every refusal meanwhile tells that.
    f.writes->Command(QStringLiteral("tempset"), "75", false);
    f.writes->Command(QStringLiteral("tempset"), "99", false);
    QCOMPARE(f.results.size(), 3);
    QCOMPARE(f.results[1].second.value(QStringLiteral("reason")).toString(),
             QStringLiteral("a write of it is under way"));
    QCOMPARE(value(1).toDouble(), 70.0);
    QCOMPARE(f.results[2].second.value(QStringLiteral("reason")).toString(),
             QStringLiteral("outside 50..85"));
    QCOMPARE(value(2).toDouble(), 70.0);
    // Answered and read back: what the controller then holds.
    setPoint.WriteRequest = false;
    setPoint.UpdateWithNoEvent(72);
    f.writes->WriteAnswered(setPoint);
    f.writes->Read(setPoint);
    QCOMPARE(f.results.size(), 4);
    QCOMPARE(value(3).toDouble(), 72.0);
}

void TestRemoteWrites::writeSentButNotAnswered_data() {
    QTest::addColumn<QString>("down"); // empty: the write's own time-out
    QTest::addColumn<QString>("reason");
    QTest::newRow("no answer to the write")
        << ""
        << "sent, not known whether written: no answer to the write";
    QTest::newRow("the line lost") << "the line was lost"
                                   << "sent, not known whether written: the line was lost";
    QTest::newRow("the service stopped") << "the service stopped"
                                         << "sent, not known whether written: the service stopped";
}

void TestRemoteWrites::writeSentButNotAnswered() {
    QFETCH(QString, down);
    QFETCH(QString, reason);
    WritesFixture f;
    TZuIO& setPoint = *f.image.Point(QStringLiteral("EETempSet"));
    f.writes->Command(QStringLiteral("tempset"), "72", false);
    f.writes->WriteSent(setPoint);
    if (down.isEmpty()) {
        setPoint.WriteRequest = false; // the link sends it once only
        f.writes->WriteUnanswered(setPoint);
    } else {
        f.writes->LinkDown(down);
    }
    QCOMPARE(f.results.size(), 1);
    QCOMPARE(f.results[0].second.value(QStringLiteral("ok")).toBool(), false);
    QCOMPARE(f.results[0].second.value(QStringLiteral("reason")).toString(), reason);
    QCOMPARE(f.results[0].second.value(QStringLiteral("value")).toDouble(), 70.0);
    // Nothing goes out again; what the controller holds is read afresh.
    QVERIFY(!setPoint.WriteRequest);
    QVERIFY(setPoint.UpdateRequest);
    QCOMPARE(setPoint.Value(), 70);
    // Told once: neither the 10 s nor a later loss of the line tells again.
    f.now = f.now.addSecs(20);
    f.writes->Tick();
    f.writes->LinkDown(QStringLiteral("the controller fell silent"));
    QCOMPARE(f.results.size(), 1);
}

void TestRemoteWrites::floodOfCommandsIsBoundedInTheAudit() {
    WritesFixture f;
    QTemporaryDir folder;
    TAuditLog audit(folder.path());
    f.auditLog = &audit;
    const auto lines = [&audit] {
        return QString::fromUtf8(FileBytes(audit.Path())).split(u'\n', Qt::SkipEmptyParts);
    };
    // The value it holds, again and again: each is answered, and counts
    // against the audit's limit as a refused one does.
    constexpr int kFlood = 1500;
    for (int i = 0; i < kFlood; ++i)
        f.writes->Command(QStringLiteral("tempset"), "70", false);
    QCOMPARE(f.results.size(), kFlood);
    QCOMPARE(f.results.last().second.value(QStringLiteral("reason")).toString(),
             QStringLiteral("unchanged"));
    QCOMPARE(lines().size(), TAuditLog::kCommandsPerMinute);
    // A write within the flood is in the audit all the same.
    QVERIFY(f.Written("tempset", "72"));
    QCOMPARE(lines().size(), TAuditLog::kCommandsPerMinute + 1);
    QVERIFY2(lines().last().contains(QStringLiteral("set tempset \"72\": ok (written, was 70)")),
             qPrintable(lines().last()));
}
