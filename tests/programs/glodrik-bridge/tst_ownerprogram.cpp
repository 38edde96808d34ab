#include "tst_ownerprogram.h"

#include "programfixture.h"
#include "smtpsink.h"

#include <QElapsedTimer>

// The counts are told as the file holds them: killed at any moment, the
// bridge goes on from the file, and nothing it told is ever lower after.
void TestOwnerProgram::countsGoOnAfterAKillAndNeverGoBack() {
    ProgramFixture f({QStringLiteral("--speed"), QStringLiteral("10"), QStringLiteral("--demand"),
                      QStringLiteral("on")});
    QVERIFY(f.simulator.Started());
    f.Extra = kPellets;
    TMqttProbe probe(f.broker);
    QVERIFY(probe.WaitReady());
    f.bridge.setProcessEnvironment(CounterEnvironment());
    QVERIFY(f.StartBridge());
    // The owner filled the store with 100 kg: it counts down from there.
    QVERIFY(probe.WaitForAny(kBase + QStringLiteral("/state/pellets"), 30000));
    probe.Client().Publish(kBase + QStringLiteral("/set/forrad"), "100", false, 1);
    QVERIFY(probe.WaitForAny(kBase + QStringLiteral("/set/forrad/result"), 10000));
    QCOMPARE(Payload(probe, kBase + QStringLiteral("/set/forrad/result")),
             QByteArray(R"({"ok":true,"reason":"","value":100})"));
    // The feed has run a while: a few hundredths of a kilogram. The burner's
    // start takes its time, and longer on a machine busy with other tests.
    QVERIFY2(probe.WaitFor(
                 kBase + QStringLiteral("/state/pellets"),
                 [](const TMqttProbe::TReceived& m) { return m.Payload.toDouble() >= 0.06; },
                 120000),
             qPrintable(f.BridgeLog()));
    // The energy is the pellets at 5 kWh/kg, the pellets the screw's hours at 36 kg/h.
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(State(probe, QStringLiteral("energi")) -
                                  5 * State(probe, QStringLiteral("pellets"))) <= 0.011,
                             5000);
    // The screw's hours are told in hundredths: 0.18 kg either way.
    QVERIFY(qAbs(State(probe, QStringLiteral("pellets")) -
                 36 * State(probe, QStringLiteral("skruvtid"))) <= 0.181);
    QCOMPARE(Payload(probe, kBase + QStringLiteral("/state/dags_att_sota")), QByteArray("1"));

    QStringList ids{QStringLiteral("pellets"),       QStringLiteral("energi"),
                    QStringLiteral("sedan_sotning"), QStringLiteral("skruvtid"),
                    QStringLiteral("brinntid"),      QStringLiteral("starter")};
    const auto topic = [](const QString& id) { return kBase + QStringLiteral("/state/") + id; };
    QHash<QString, double> told;       // the highest value told before a kill
    QHash<QString, qsizetype> counted; // the messages of each topic before it
    {
        for (const QString& id : std::as_const(ids)) {
            for (const TMqttProbe::TReceived& m : probe.Received(topic(id)))
                told[id] = std::max(told.value(id), m.Payload.toDouble());
            counted[id] = probe.Received(topic(id)).size();
        }
        f.bridge.kill();
        QVERIFY(f.bridge.waitForFinished(5000));
        const QString log = f.BridgeLog();
        QVERIFY(f.StartBridge());
        QVERIFY2(probe.WaitFor(
                     topic(QStringLiteral("pellets")),
                     [&](const TMqttProbe::TReceived& m) {
                         return m.Payload.toDouble() > told.value(QStringLiteral("pellets"));
                     },
                     60000),
                 qPrintable(log + f.BridgeLog()));
        // Every message since the kill: none lower than one before it.
        for (const QString& id : std::as_const(ids)) {
            const QList<TMqttProbe::TReceived> received = probe.Received(topic(id));
            for (qsizetype i = counted.value(id); i < received.size(); ++i)
                QVERIFY2(received[i].Payload.toDouble() >= told.value(id),
                         qPrintable(QStringLiteral("%1: %2 after %3")
                                        .arg(id, QString::fromUtf8(received[i].Payload))
                                        .arg(told.value(id))));
        }
    }

    // The store went down by what was burnt since it was set, and is low.
    QTRY_VERIFY_WITH_TIMEOUT(State(probe, QStringLiteral("forrad")) < 100, 5000);
    QVERIFY(State(probe, QStringLiteral("forrad")) >=
            100 - State(probe, QStringLiteral("pellets")) - 0.05); // told in tenths
    QVERIFY(probe.WaitForPayload(kBase + QStringLiteral("/state/lite_pellets"), "1", 5000));
    QVERIFY(FileBytes(f.Archive() + QStringLiteral("/audit.log"))
                .contains("set forrad \"100\": ok (was -), value 100.0 kg"));

    // "Sotad": the pellets since the cleaning begin again at 0, and it is
    // no longer time to clean; the audit has it.
    probe.Client().Publish(kBase + QStringLiteral("/set/sotad"), "PRESS", false, 1);
    QVERIFY(probe.WaitForAny(kBase + QStringLiteral("/set/sotad/result"), 10000));
    QVERIFY(Payload(probe, kBase + QStringLiteral("/set/sotad/result")).contains("\"ok\":true"));
    QVERIFY(probe.WaitFor(
        kBase + QStringLiteral("/state/sedan_sotning"),
        [](const TMqttProbe::TReceived& m) { return m.Payload.toDouble() < 0.05; }, 5000));
    QVERIFY(probe.WaitForPayload(kBase + QStringLiteral("/state/dags_att_sota"), "0", 5000));
    QVERIFY(
        FileBytes(f.Archive() + QStringLiteral("/audit.log")).contains("set sotad \"PRESS\": ok"));
}

// Today's figures begin again at midnight in the bridge's time zone; the
// totals go on. The bridge's clock is set to run from 45 s before.
void TestOwnerProgram::todayBeginsAgainAtLocalMidnight() {
    ProgramFixture f({QStringLiteral("--speed"), QStringLiteral("10"), QStringLiteral("--demand"),
                      QStringLiteral("on")});
    QVERIFY(f.simulator.Started());
    f.Extra = kPellets;
    TMqttProbe probe(f.broker);
    QVERIFY(probe.WaitReady());
    QProcessEnvironment environment = CounterEnvironment();
    // Central European time as a rule, without the zone files.
    environment.insert(QStringLiteral("TZ"), QStringLiteral("CET-1CEST,M3.5.0,M10.5.0/3"));
    environment.insert(QStringLiteral("GLODRIK_BRIDGE_TEST_CLOCK"),
                       QStringLiteral("2026-12-14T23:59:15+01:00"));
    f.bridge.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(f.StartBridge());
    const QString today = kBase + QStringLiteral("/state/pellets_idag");
    QVERIFY2(
        probe.WaitFor(
            today, [](const TMqttProbe::TReceived& m) { return m.Payload.toDouble() > 0; }, 38000),
        qPrintable(f.BridgeLog()));
    QVERIFY2(clock.elapsed() < 40000, "the feed began too late to see it before midnight");
    const double beforeMidnight = State(probe, QStringLiteral("pellets_idag"));
    // Past midnight: the day's figure went down, once; the total did not.
    QVERIFY2(probe.WaitFor(
                 today,
                 [beforeMidnight](const TMqttProbe::TReceived& m) {
                     return m.Payload.toDouble() < beforeMidnight;
                 },
                 70000),
             qPrintable(f.BridgeLog()));
    QVERIFY(clock.elapsed() >= 44000);
    QVERIFY(State(probe, QStringLiteral("pellets")) >= beforeMidnight);
    QTRY_VERIFY_WITH_TIMEOUT(State(probe, QStringLiteral("pellets_idag")) > 0, 20000);
    QVERIFY(State(probe, QStringLiteral("pellets")) > State(probe, QStringLiteral("pellets_idag")));
    const QByteArray counters = FileBytes(f.Archive() + QStringLiteral("/counters.json"));
    QVERIFY2(counters.contains("\"today\": \"2026-12-15\""), counters.constData());
}

// Notices through msmtp into a real SMTP server: a burner that never lights
// fails start after start, and the owner gets one mail of it in the hour;
// a bridge killed and started again tells of that too.
void TestOwnerProgram::noticesReachTheOwnerByMail() {
    TSmtpSink smtp;
    QVERIFY(smtp.Started());
    ProgramFixture f({QStringLiteral("--speed"), QStringLiteral("20"), QStringLiteral("--demand"),
                      QStringLiteral("on"), QStringLiteral("--no-flame")});
    QVERIFY(f.simulator.Started());
    f.Extra = QStringLiteral("\n[notify]\ncommand = msmtp --host=127.0.0.1 --port=%1 "
                             "--auth=off --tls=off --from=glodrik@localhost owner@example.org\n")
                  .arg(smtp.Port());
    f.bridge.setProcessEnvironment(CounterEnvironment());
    QVERIFY(f.StartBridge());
    const auto subjects = [&smtp] {
        QStringList subjects;
        for (const QByteArray& mail : smtp.Mails())
            subjects << TSmtpSink::Subject(mail);
        return subjects;
    };
    const QString failed = QStringLiteral("Glodrik panna: Start misslyckades");
    QTRY_VERIFY2_WITH_TIMEOUT(subjects().contains(failed), qPrintable(f.BridgeLog()), 90000);
    // The mail names the burner and the time in its text.
    const QByteArray mail = smtp.Mails().constFirst();
    QVERIFY2(mail.contains(QString::fromUtf8("Brännare: panna").toUtf8()) && mail.contains("Tid: "),
             mail.constData());
    // The next failed start is folded into the one mail of the hour.
    QString log;
    QTRY_VERIFY_WITH_TIMEOUT(
        (log += f.BridgeLog())
            .contains(QStringLiteral("notify: failed_start again within the hour")),
        90000);
    QCOMPARE(subjects().count(failed), 1);

    f.bridge.kill();
    QVERIFY(f.bridge.waitForFinished(5000));
    QVERIFY(f.StartBridge());
    QTRY_VERIFY2_WITH_TIMEOUT(subjects().contains(QStringLiteral(
                                  "Glodrik panna: Tjänsten startade igen efter ett avbrott")),
                              qPrintable(f.BridgeLog()), 20000);
}

// A lit alarm is told by its caption in "Aktuellt larm", and its notice goes
// to a command that hangs: the polling keeps its pace meanwhile.
void TestOwnerProgram::alarmIsToldWhileTheNoticeCommandHangs() {
    ProgramFixture f({QStringLiteral("--demand"), QStringLiteral("on"),
                      QStringLiteral("--pellets-out-after"), QStringLiteral("30")});
    QVERIFY(f.simulator.Started());
    const QString started = f.folder.filePath(QStringLiteral("started"));
    f.Extra = QStringLiteral("\n[notify]\ncommand = /bin/sh -c \"echo > %1; exec sleep 600\"\n"
                             "timeout_seconds = 30\n")
                  .arg(started);
    TMqttProbe probe(f.broker);
    QVERIFY(probe.WaitReady());
    f.bridge.setProcessEnvironment(CounterEnvironment());
    QVERIFY(f.StartBridge());
    const QString alarm = kBase + QStringLiteral("/state/aktuellt_larm");
    QVERIFY2(probe.WaitForPayload(alarm, "inget", 15000), qPrintable(f.BridgeLog()));

    // The replies a second over a few seconds, as the simulator received them.
    const TPollPace before = MeasurePollPace(f, 6000);
    QVERIFY2(!QFile::exists(started), "the alarm came before the pace was measured");

    // The alarm's notice: the command has begun, and hangs.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(started), 45000);
    const TPollPace hanging = MeasurePollPace(f, 6000);
    QVERIFY2(probe.WaitForPayload(alarm, "Pellets Slut", 5000), qPrintable(f.BridgeLog()));
    const QString log = f.BridgeLog();
    QVERIFY2(!log.contains(QStringLiteral("killed")), qPrintable(log)); // it still hangs
    qInfo("replies a second: %.1f before, %.1f while the notice's command hangs (%.2f); the "
          "longest wait %.0f ms",
          before.PerSecond, hanging.PerSecond, hanging.PerSecond / before.PerSecond,
          1000 * hanging.LongestGap);
    // A reply wait is a quarter second at most: no request for a second is
    // a poll held up.
    QVERIFY2(hanging.LongestGap < 1.0, qPrintable(QString::number(hanging.LongestGap)));
}
