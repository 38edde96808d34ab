#include "tst_bridgeprogram.h"

#include "bridge.h"
#include "bridgeconfig.h"
#include "csvfile.h"
#include "eventlines.h"
#include "logfile.h"
#include "logfilereader.h"
#include "programfixture.h"
#include "smalldisk.h"
#include "topictable.h"
#include "tprocessimage.h"
#include "tzuio.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSet>

void TestBridgeProgram::publishesWhatTheControllerHolds() {
    ProgramFixture f;
    QVERIFY(f.simulator.Started());
    TMqttProbe probe(f.broker);
    QVERIFY(probe.WaitReady());
    QVERIFY(f.StartBridge());
    QVERIFY2(probe.WaitForPayload(kBase + QStringLiteral("/availability"), "online", 15000),
             qPrintable(f.BridgeLog()));
    QVERIFY(probe.WaitForAny(kBase + QStringLiteral("/state/version"), 10000));
    QVERIFY(probe.WaitForAny(QStringLiteral("homeassistant/sensor/panna/tempset/config"), 10000));
    // The figures' configs are the last of the discovery.
    QVERIFY(probe.WaitForAny(QStringLiteral("homeassistant/sensor/panna/skruvtid/config"), 10000));

    // Discovery: valid JSON, one device, unique ids, every state topic published.
    QSet<QString> ids;
    int configs = 0;
    for (const QString& topic : probe.Topics()) {
        if (!topic.startsWith(QStringLiteral("homeassistant/")))
            continue;
        const QByteArray payload = Payload(probe, topic);
        if (payload.isEmpty())
            continue; // a component the parameter does not have
        ++configs;
        QJsonParseError error;
        const QJsonObject config = QJsonDocument::fromJson(payload, &error).object();
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(topic));
        const QString id = config.value(QStringLiteral("unique_id")).toString();
        QVERIFY2(!id.isEmpty() && !ids.contains(id), qPrintable(id));
        ids.insert(id);
        // The entity's id as Home Assistant takes it today: its domain, the
        // component of the topic, before the name of the burner and the value.
        QCOMPARE(config.value(QStringLiteral("default_entity_id")).toString(),
                 topic.section(u'/', 1, 1) + u'.' + id);
        QVERIFY2(!config.contains(QStringLiteral("object_id")), qPrintable(topic));
        const QJsonObject device = config.value(QStringLiteral("device")).toObject();
        QCOMPARE(device.value(QStringLiteral("model")).toString(), QStringLiteral("Kolvo"));
        QCOMPARE(device.value(QStringLiteral("sw_version")).toString(), QStringLiteral("1.07"));
        QCOMPARE(device.value(QStringLiteral("identifiers")).toArray().first().toString(),
                 QStringLiteral("panna"));
        // Every state comes, but the ignition times before an ignition and
        // the events (they come as they happen).
        if (!id.startsWith(QStringLiteral("panna_tandtid_")) &&
            !topic.startsWith(QStringLiteral("homeassistant/event/")))
            QVERIFY2(probe.WaitForAny(config.value(QStringLiteral("state_topic")).toString(), 5000),
                     qPrintable(topic));
        // Read-only: no number, nothing to command.
        QVERIFY(!topic.startsWith(QStringLiteral("homeassistant/number/")));
    }
    QVERIFY2(configs > 70, qPrintable(QString::number(configs)));
    // The simulator starts without an alarm.
    QCOMPARE(Payload(probe, kBase + QStringLiteral("/state/aktuellt_larm")), QByteArray("inget"));
    QCOMPARE(Payload(probe, kBase + QStringLiteral("/state/bryggans_version")),
             QByteArray(GLODRIK_PROJECT_VERSION));
    const QJsonObject temperature =
        QJsonDocument::fromJson(
            Payload(probe, QStringLiteral("homeassistant/sensor/panna/temperatur/config")))
            .object();
    QCOMPARE(temperature.value(QStringLiteral("device_class")).toString(),
             QStringLiteral("temperature"));
    QCOMPARE(temperature.value(QStringLiteral("unit_of_measurement")).toString(),
             QString::fromUtf8("°C"));
    QCOMPARE(QJsonDocument::fromJson(
                 Payload(probe, QStringLiteral(
                                    "homeassistant/binary_sensor/panna/larm_pellets_slut/config")))
                 .object()
                 .value(QStringLiteral("device_class"))
                 .toString(),
             QStringLiteral("problem"));

    // The states equal what the simulator holds: each parameter and setting,
    // shown as the window's box shows it, with a decimal point.
    QCOMPARE(Payload(probe, kBase + QStringLiteral("/state/version")), QByteArray("1.07"));
    QCOMPARE(Payload(probe, kBase + QStringLiteral("/state/tempset")), QByteArray("680"));
    QCOMPARE(Payload(probe, kBase + QStringLiteral("/state/t1")), QByteArray("9.97"));
    const QHash<char, int> held = f.simulator.Holdings();
    QObject owner; // the points' owner: they go with it
    TProcessImage image(&owner, {});
    int compared = 0;
    for (const TTopic& topic : BridgeTopics(image)) {
        if (!topic.Parameter || !held.contains(topic.Point->MsgCode()))
            continue;
        topic.Point->UpdateWithNoEvent(held.value(topic.Point->MsgCode()));
        QByteArray expected = TopicValue(topic).toUtf8();
        QCOMPARE(Payload(probe, kBase + QStringLiteral("/state/") + topic.Id), expected);
        ++compared;
    }
    QCOMPARE(compared, 24);
    // Retained, so a newcomer sees them at once.
    QVERIFY(probe.Received(kBase + QStringLiteral("/state/tempset")).size() == 1);
}

void TestBridgeProgram::writesOnlyWhatTheRulesAllow() {
    ProgramFixture f;
    QVERIFY(f.simulator.Started());
    TMqttProbe probe(f.broker);
    QVERIFY(probe.WaitReady());
    // A command left retained before the bridge came: never written.
    probe.Client().Publish(kBase + QStringLiteral("/set/t1"), "20", true, 1);
    QVERIFY(f.StartBridge(QStringLiteral("TempSet = 600..700\nT1 = 1..90\nmax_per_hour = 20")));
    QVERIFY2(probe.WaitForPayload(kBase + QStringLiteral("/availability"), "online", 15000),
             qPrintable(f.BridgeLog()));
    QVERIFY(probe.WaitForAny(kBase + QStringLiteral("/set/t1/result"), 10000));
    QVERIFY(Payload(probe, kBase + QStringLiteral("/set/t1/result")).contains("retained"));
    probe.Client().Publish(kBase + QStringLiteral("/set/t1"), QByteArray(), true, 1);
    QVERIFY(probe.WaitForAny(QStringLiteral("homeassistant/number/panna/tempset/config"), 10000));
    const QJsonObject number =
        QJsonDocument::fromJson(
            Payload(probe, QStringLiteral("homeassistant/number/panna/tempset/config")))
            .object();
    QCOMPARE(number.value(QStringLiteral("min")).toDouble(), 600.0);
    QCOMPARE(number.value(QStringLiteral("max")).toDouble(), 700.0);
    QCOMPARE(number.value(QStringLiteral("command_topic")).toString(),
             kBase + QStringLiteral("/set/tempset"));
    QCOMPARE(number.value(QStringLiteral("default_entity_id")).toString(),
             QStringLiteral("number.panna_tempset"));
    // The sensor it would otherwise be is taken away.
    QVERIFY(probe.WaitForAny(QStringLiteral("homeassistant/sensor/panna/tempset/config"), 5000));
    QVERIFY(Payload(probe, QStringLiteral("homeassistant/sensor/panna/tempset/config")).isEmpty());

    struct TCommand {
        const char* Id;
        QByteArray Payload;
        bool Ok;
        const char* Reason;
        bool Retained = false;
    };
    const TCommand commands[] = {
        {"tempset", "690", true, "written"},
        {"tempset", "691", false, "10 s"}, // the same parameter too soon
        {"t1", "7x", false, "not a plain number"},
        {"t1", "90.5", false, "outside 1..90"},
        {"skruv", "1", false, "never written"}, // an output
        {"larm_pellets_slut", "1", false, "never written"},
        {"drifttid", "0", false, "never written"}, // the counter
        {"larmtemp", "800", false, "not allowed"},
        {"t1", "9.97", true, "unchanged"}, // what it holds: no frame
        // Left on the broker while the bridge is there: never written.
        {"t1", "20", false, "retained", true},
    };
    for (const TCommand& command : commands) {
        const QString topic = kBase + QStringLiteral("/set/") + QLatin1String(command.Id);
        const qsizetype results = probe.Received(topic + QStringLiteral("/result")).size();
        probe.Client().Publish(topic, command.Payload, command.Retained, 1);
        QVERIFY2(probe.WaitFor(
                     topic + QStringLiteral("/result"),
                     [&](const TMqttProbe::TReceived&) {
                         return probe.Received(topic + QStringLiteral("/result")).size() > results;
                     },
                     10000),
                 command.Id);
        const QJsonObject result =
            QJsonDocument::fromJson(Payload(probe, topic + QStringLiteral("/result"))).object();
        QCOMPARE(result.value(QStringLiteral("ok")).toBool(), command.Ok);
        QVERIFY2(result.value(QStringLiteral("reason"))
                     .toString()
                     .contains(QLatin1String(command.Reason)),
                 qPrintable(result.value(QStringLiteral("reason")).toString()));
        if (command.Retained)
            probe.Client().Publish(topic, QByteArray(), true, 1);
    }
    // The value read back after the write.
    QCOMPARE(QJsonDocument::fromJson(Payload(probe, kBase + QStringLiteral("/set/tempset/result")))
                 .object()
                 .value(QStringLiteral("ok"))
                 .toBool(),
             false); // the last one was the refused 691
    // What the simulator received: exactly one write, the accepted one.
    const QStringList writes = f.simulator.Received().filter(QStringLiteral("\" W"));
    QCOMPARE(writes, (QStringList{QStringLiteral("\" WU02B2\\r\"")}));
    QCOMPARE(f.simulator.Holdings().value('U'), 690);
    QVERIFY(probe.WaitForPayload(kBase + QStringLiteral("/state/tempset"), "690", 5000));
    // Every command is in the audit, accepted or not.
    const QStringList audit =
        QString::fromUtf8(FileBytes(f.Archive() + QStringLiteral("/audit.log")))
            .split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(audit.size(), int(std::size(commands)) + 1);
    QVERIFY(audit[1].contains(QStringLiteral("set tempset \"690\": ok")));
}

void TestBridgeProgram::writeToAControllerFallenSilentGoesOutOnce() {
    ProgramFixture f;
    QVERIFY(f.simulator.Started());
    TMqttProbe probe(f.broker);
    QVERIFY(probe.WaitReady());
    QVERIFY(f.StartBridge(QStringLiteral("TempSet = 600..700")));
    const QString availability = kBase + QStringLiteral("/availability");
    const QString result = kBase + QStringLiteral("/set/tempset/result");
    QVERIFY2(probe.WaitForPayload(availability, "online", 15000), qPrintable(f.BridgeLog()));
    QVERIFY(probe.WaitForPayload(kBase + QStringLiteral("/state/tempset"), "680", 10000));
    // The controller falls silent just as the command comes: the write goes
    // out, and no answer tells whether it was carried out.
    probe.Clear();
    f.simulator.Signal(SIGSTOP);
    probe.Client().Publish(kBase + QStringLiteral("/set/tempset"), "690", false, 1);
    QVERIFY(probe.WaitForAny(result, 10000));
    const QJsonObject answer = QJsonDocument::fromJson(Payload(probe, result)).object();
    QCOMPARE(answer.value(QStringLiteral("ok")).toBool(), false);
    QCOMPARE(answer.value(QStringLiteral("reason")).toString(),
             QStringLiteral("sent, not known whether written: no answer to the write"));
    QCOMPARE(answer.value(QStringLiteral("value")).toDouble(), 680.0);
    // Silent long enough for the bridge to have asked again and again.
    QVERIFY(probe.WaitForPayload(availability, "offline", 10000));
    f.simulator.Signal(SIGCONT);
    QVERIFY(probe.WaitForPayload(availability, "online", 10000));
    // The one frame that went out was carried out late, and the bridge,
    // reading the controller afresh, tells what it holds.
    QVERIFY(probe.WaitForPayload(kBase + QStringLiteral("/state/tempset"), "690", 10000));
    QCOMPARE(f.simulator.Received().filter(QStringLiteral("\" W")),
             (QStringList{QStringLiteral("\" WU02B2\\r\"")}));
    QCOMPARE(probe.Received(result).size(), 1);
}

void TestBridgeProgram::writeUnderWayWhenTheServiceStops() {
    // The bridge in this process, so that it is stopped while its write is
    // on the line.
    ProgramFixture f;
    QVERIFY(f.simulator.Started());
    TMqttProbe probe(f.broker);
    QVERIFY(probe.WaitReady());
    TBridge bridge(ReadBridgeConfig(f.Config(QStringLiteral("TempSet = 600..700"))));
    QVERIFY(bridge.Start());
    QVERIFY(probe.WaitForPayload(kBase + QStringLiteral("/availability"), "online", 15000));
    QVERIFY(probe.WaitForPayload(kBase + QStringLiteral("/state/tempset"), "680", 10000));
    f.simulator.Signal(SIGSTOP);
    probe.Client().Publish(kBase + QStringLiteral("/set/tempset"), "690", false, 1);
    QTRY_VERIFY_WITH_TIMEOUT(bridge.Link().Writing(), 5000);
    bridge.Stop();
    f.simulator.Signal(SIGCONT);
    const QString result = kBase + QStringLiteral("/set/tempset/result");
    QVERIFY(probe.WaitForAny(result, 5000));
    const QJsonObject answer = QJsonDocument::fromJson(Payload(probe, result)).object();
    QCOMPARE(answer.value(QStringLiteral("ok")).toBool(), false);
    QCOMPARE(answer.value(QStringLiteral("reason")).toString(),
             QStringLiteral("sent, not known whether written: the service stopped"));
    QVERIFY(probe.WaitForPayload(kBase + QStringLiteral("/availability"), "offline", 5000));
}

void TestBridgeProgram::availabilityFollowsLineAndBridge() {
    ProgramFixture f;
    QVERIFY(f.simulator.Started());
    TMqttProbe probe(f.broker, kBase + QStringLiteral("/availability"));
    QVERIFY(probe.WaitReady());
    // The events as Home Assistant's event entity gets them, not retained.
    const QString eventTopic = kBase + QStringLiteral("/state/handelse");
    TMqttProbe events(f.broker, eventTopic);
    QVERIFY(events.WaitReady());
    const auto event = [&events, &eventTopic](const char* kind) {
        return events.WaitFor(eventTopic, [kind](const TMqttProbe::TReceived& message) {
            const QJsonObject json = QJsonDocument::fromJson(message.Payload).object();
            return !message.Retained &&
                   json.value(QStringLiteral("event_type")).toString() == QLatin1String(kind) &&
                   !json.value(QStringLiteral("text")).toString().isEmpty();
        });
    };
    QVERIFY(f.StartBridge());
    const QString availability = kBase + QStringLiteral("/availability");
    QVERIFY2(probe.WaitForPayload(availability, "online", 15000), qPrintable(f.BridgeLog()));
    // A pulled line: offline; plugged in again: online, without a restart.
    probe.Clear();
    f.simulator.Pull();
    QVERIFY(probe.WaitForPayload(availability, "offline", 5000));
    QVERIFY(event("line_lost"));
    f.simulator.Plug();
    QVERIFY(probe.WaitForPayload(availability, "online", 10000));
    QVERIFY(event("connected"));
    // A silent controller: offline after three seconds.
    probe.Clear();
    f.simulator.Signal(SIGSTOP);
    QElapsedTimer silent;
    silent.start();
    QVERIFY(probe.WaitForPayload(availability, "offline", 6000));
    QVERIFY(silent.elapsed() >= 2800);
    QVERIFY(event("controller_silent"));
    f.simulator.Signal(SIGCONT);
    QVERIFY(probe.WaitForPayload(availability, "online", 10000));
    QVERIFY(event("controller_answers"));
    // The bridge killed outright: the broker tells its last will.
    probe.Clear();
    ::kill(pid_t(f.bridge.processId()), SIGKILL);
    QVERIFY(probe.WaitForPayload(availability, "offline", 10000));
    QVERIFY(probe.Last(availability)->Retained == false);
    TMqttProbe newcomer(f.broker, availability);
    QVERIFY(newcomer.WaitReady());
    QVERIFY(newcomer.WaitFor(availability, [](const TMqttProbe::TReceived& message) {
        return message.Payload == "offline" && message.Retained;
    }));
}

void TestBridgeProgram::lossyLineStaysOnline() {
    // Three replies in ten lost: the controller answers all the same.
    ProgramFixture f({QStringLiteral("--drop"), QStringLiteral("30")});
    QVERIFY(f.simulator.Started());
    const QString availability = kBase + QStringLiteral("/availability");
    TMqttProbe probe(f.broker, availability);
    QVERIFY(probe.WaitReady());
    QVERIFY(f.StartBridge());
    QVERIFY2(probe.WaitForPayload(availability, "online", 15000), qPrintable(f.BridgeLog()));
    probe.Clear();
    // Half a minute of it: not once offline.
    RunEventLoop(30000);
    QVERIFY2(
        probe.Received(availability).isEmpty(),
        qPrintable(QString::number(probe.Received(availability).size()) + u'\n' + f.BridgeLog()));
    // And a controller really silent is still told within its three seconds.
    f.simulator.Signal(SIGSTOP);
    QVERIFY(probe.WaitForPayload(availability, "offline", 6000));
    f.simulator.Signal(SIGCONT);
    QVERIFY(probe.WaitForPayload(availability, "online", 10000));
}

void TestBridgeProgram::brokerRestartedGetsEverythingAgain() {
    ProgramFixture f;
    QVERIFY(f.simulator.Started());
    QVERIFY(f.StartBridge());
    {
        TMqttProbe probe(f.broker);
        QVERIFY(probe.WaitReady());
        QVERIFY2(probe.WaitForPayload(kBase + QStringLiteral("/availability"), "online", 15000),
                 qPrintable(f.BridgeLog()));
    }
    // The broker keeps nothing across a restart here: whatever arrives
    // afterwards, the bridge published again.
    QVERIFY(f.broker.Restart());
    TMqttProbe probe(f.broker);
    QVERIFY(probe.WaitReady());
    QVERIFY(probe.WaitForPayload(kBase + QStringLiteral("/availability"), "online", 20000));
    QVERIFY(
        probe.WaitForAny(QStringLiteral("homeassistant/sensor/panna/temperatur/config"), 10000));
    QVERIFY(probe.WaitForPayload(kBase + QStringLiteral("/state/tempset"), "680", 10000));
    QVERIFY(probe.WaitForAny(kBase + QStringLiteral("/state/larm_pellets_slut"), 10000));
}

void TestBridgeProgram::dayFilesReadBackInGlodrik() {
    ProgramFixture f;
    QVERIFY(f.simulator.Started());
    TMqttProbe probe(f.broker, kBase + QStringLiteral("/availability"));
    QVERIFY(probe.WaitReady());
    // The service's locale is whatever the system gives it; the files are
    // as Glodrik writes them in its Swedish setting all the same.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    f.bridge.setProcessEnvironment(environment);
    const QLocale swedish(QLocale::Swedish, QLocale::Sweden);
    QVERIFY(f.StartBridge());
    QVERIFY2(probe.WaitForPayload(kBase + QStringLiteral("/availability"), "online", 15000),
             qPrintable(f.BridgeLog()));
    const QString day = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QString csvPath = f.Archive() + u'/' + day + QStringLiteral(".csv");
    // Three measured seconds at least: the head and three rows.
    QTRY_VERIFY_WITH_TIMEOUT(FileBytes(csvPath).count("\r\n") >= 4, 15000);
    f.bridge.terminate(); // a clean end: "offline", then exit 0
    QVERIFY(f.bridge.waitForFinished(5000));
    QCOMPARE(f.bridge.exitCode(), 0);
    QVERIFY(probe.WaitFor(kBase + QStringLiteral("/availability"),
                          [](const TMqttProbe::TReceived& m) { return m.Payload == "offline"; }));
    for (const auto& [extension, layout] :
         {std::pair{"Log", &kTempLogLayout}, std::pair{"Seq", &kStateLogLayout}}) {
        TLogFileReader reader(f.Archive() + u'/' + day + u'.' + QLatin1String(extension), *layout,
                              swedish);
        reader.ReadAll();
        // A row for each measured second, as many as the CSV has.
        QCOMPARE(reader.Rows(), qint64(FileBytes(csvPath).count("\r\n") - 1));
    }
    const QStringList lines = ReadLogFileLines(f.Archive() + u'/' + day + QStringLiteral(".Log"));
    QVERIFY2(lines[0].startsWith(
                 QStringLiteral("!;Datum:") +
                 swedish.toString(QDate::currentDate(), swedish.dateFormat(QLocale::ShortFormat)) +
                 u' '),
             qPrintable(lines[0]));
    QCOMPARE(lines[1], QStringLiteral("!;Kolvo Version:1.07"));
    // T1 as the controller holds it, 152 steps of 0.065536 s, with a decimal comma.
    QVERIFY2(
        lines.filter(QStringLiteral("!T1 = ")).value(0).startsWith(QStringLiteral("!T1 = 9,96")),
        qPrintable(lines.join(u'\n')));
    const QStringList titles = kTempLogLayout.Titles() + kStateLogLayout.Titles();
    QVERIFY(FileBytes(csvPath).startsWith(CsvHead(titles, swedish)));
    const QStringList csv =
        QString::fromUtf8(FileBytes(f.Archive() + u'/' + day + QStringLiteral(".csv")))
            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QVERIFY(csv.size() >= 4);
    QVERIFY(csv[1].startsWith(day));
    QCOMPARE(csv[1].count(u';'), titles.size() + 1);
    // The day's events beside them, as a log file's event lines.
    QStringList events;
    for (const QString& line : ReadLogFileLines(f.Archive() + u'/' + day + QStringLiteral(".Evt")))
        if (const std::optional<TEvent> event = ParseEventLine(line))
            events << event->Text;
    QVERIFY2(events.value(0).startsWith(QStringLiteral("Ansluten till ")),
             qPrintable(events.join(u'\n')));
}

void TestBridgeProgram::pollingGoesOnWhileTheBrokerIsLookedUp() {
    ProgramFixture f;
    QVERIFY(f.simulator.Started());
    TMqttProbe probe(f.broker, kBase + QStringLiteral("/availability"));
    QVERIFY(probe.WaitReady());
    // The broker by name, and a resolver that takes ten seconds to answer,
    // as one whose server does not reply.
    f.host = QStringLiteral("localhost");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GLODRIK_BRIDGE_TEST_SLOW_LOOKUP_MS"),
                       QStringLiteral("10000"));
    f.bridge.setProcessEnvironment(environment);
    QElapsedTimer started;
    started.start();
    QVERIFY(f.StartBridge());
    const QString csvPath = f.Archive() + u'/' +
                            QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
                            QStringLiteral(".csv");
    // The day's rows come every second while the name is looked up.
    QTRY_VERIFY_WITH_TIMEOUT(FileBytes(csvPath).count("\r\n") >= 4, 9000);
    QVERIFY2(started.elapsed() < 9500 && probe.Count() == 0, qPrintable(f.BridgeLog()));
    // And then the broker is reached.
    QVERIFY2(probe.WaitForPayload(kBase + QStringLiteral("/availability"), "online", 20000),
             qPrintable(f.BridgeLog()));
    QVERIFY(started.elapsed() >= 10000);
}

void TestBridgeProgram::twoBridgesOfOneNameDoNotFight() {
    ProgramFixture f;
    QVERIFY(f.simulator.Started());
    // A second bridge of the same name, by mistake, with a controller and
    // an archive of its own.
    TSimulatorProcess otherSimulator(kCom + 1);
    QVERIFY(otherSimulator.Started());
    QString otherConfig = QString::fromUtf8(FileBytes(f.Config()));
    otherConfig.replace(f.simulator.Port(), otherSimulator.Port())
        .replace(f.Archive(), f.Archive() + QStringLiteral("2"));
    const QString otherPath = f.folder.filePath(QStringLiteral("other.conf"));
    SaveWholeFile(otherPath, otherConfig.toUtf8());
    TMqttProbe probe(f.broker, kBase + QStringLiteral("/availability"));
    QVERIFY(probe.WaitReady());
    QVERIFY(f.StartBridge());
    QVERIFY2(probe.WaitForPayload(kBase + QStringLiteral("/availability"), "online", 15000),
             qPrintable(f.BridgeLog()));
    QProcess other;
    const auto stopOther = qScopeGuard([&] {
        other.kill();
        other.waitForFinished(2000);
    });
    other.start(QStringLiteral(GLODRIK_BRIDGE_PATH), {QStringLiteral("--config"), otherPath});
    QVERIFY(other.waitForStarted());
    QElapsedTimer both;
    both.start();
    // Each says, in plain words, why it lost the connection...
    const QString why = QStringLiteral("another bridge or instance uses the same name");
    QString log;
    QString otherLog;
    (void)QTest::qWaitFor(
        [&] {
            log += f.BridgeLog();
            otherLog += QString::fromUtf8(other.readAllStandardError());
            return log.contains(why) && otherLog.contains(why);
        },
        15000);
    QVERIFY2(log.contains(why) && otherLog.contains(why), qPrintable(log + otherLog));
    // ... and in twenty seconds of both, each takes the connection from the
    // other now and then, ever less often, not every second.
    RunEventLoop(int(std::max<qint64>(0, 20000 - both.elapsed())));
    other.terminate();
    QVERIFY(other.waitForFinished(5000));
    log += f.BridgeLog();
    otherLog += QString::fromUtf8(other.readAllStandardError());
    const QString connected = QStringLiteral("MQTT: connected to");
    const int connects = int(log.count(connected) + otherLog.count(connected));
    QVERIFY2(connects >= 2 && connects <= 12, qPrintable(log + otherLog));
    // Once only.
    QCOMPARE(log.count(why), 1);
    QCOMPARE(otherLog.count(why), 1);
}

void TestBridgeProgram::archiveFailureIsPublished() {
    // A disk that really fills: a folder without write permission does not
    // stop root, as the tests may run. It is full before the bridge starts,
    // as a file being written would go on filling its last page.
    SmallDisk disk(256 * 1024);
    if (!disk.Mounted())
        QSKIP("a small disk needs root to mount");
    ProgramFixture f;
    QVERIFY(f.simulator.Started());
    f.archive = disk.FilePath(QStringLiteral("archive"));
    QVERIFY(QDir().mkpath(f.archive));
    disk.Fill();
    const QString state = kBase + QStringLiteral("/state/arkiv");
    TMqttProbe probe(f.broker);
    QVERIFY(probe.WaitReady());
    QVERIFY(f.StartBridge());
    // The state says why, from the first row on: never "ok" before.
    QVERIFY(probe.WaitForAny(state, 15000));
    QVERIFY2(Payload(probe, state).contains(f.Archive().toUtf8()),
             Payload(probe, state).constData());
    // A diagnostic sensor of the burner's device.
    QVERIFY(probe.WaitForAny(QStringLiteral("homeassistant/sensor/panna/arkiv/config"), 15000));
    const QJsonObject config =
        QJsonDocument::fromJson(
            Payload(probe, QStringLiteral("homeassistant/sensor/panna/arkiv/config")))
            .object();
    QCOMPARE(config.value(QStringLiteral("entity_category")).toString(),
             QStringLiteral("diagnostic"));
    QCOMPARE(config.value(QStringLiteral("state_topic")).toString(), state);
    QVERIFY(!config.contains(QStringLiteral("state_class")));
    // The log tells it once (and again only after a minute).
    QString log;
    QTRY_VERIFY_WITH_TIMEOUT((log += f.BridgeLog(), log.contains(QStringLiteral("archive: "))),
                             5000);
    RunEventLoop(2000);
    log += f.BridgeLog();
    QVERIFY2(log.count(QStringLiteral("archive: ")) == 1, qPrintable(log));

    // Room again: "ok", the rows, and the log says so once.
    disk.Free();
    QVERIFY(probe.WaitForPayload(state, "ok", 10000));
    const QString day = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    QTRY_VERIFY_WITH_TIMEOUT(
        FileBytes(f.Archive() + u'/' + day + QStringLiteral(".csv")).count("\r\n") >= 2, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(
        (log += f.BridgeLog(), log.contains(QStringLiteral("archive written again"))), 5000);
    QCOMPARE(log.count(QStringLiteral("archive written again")), 1);
}

void TestBridgeProgram::badConfigurationStopsBeforeStarting_data() {
    QTest::addColumn<QString>("write");
    QTest::addColumn<bool>("openPassword");
    QTest::addColumn<QString>("message");
    QTest::newRow("the counter") << "DriftTid = 0..10" << false << "bridge.conf:13: DriftTid";
    QTest::newRow("a bound not a number")
        << "TempSet = 50..x" << false << "bridge.conf:13: TempSet";
    QTest::newRow("an unknown key") << "Nothing = 1..2" << false << "bridge.conf:13: Nothing";
    QTest::newRow("a password others may read") << "" << true << "password_file";
    QTest::newRow("a CA file that is no certificate") << "" << false << "tls_ca_file: CA file";
    QTest::newRow("a service port beyond loopback without TLS")
        << "[service]\nlisten = 192.168.1.20:4001" << false
        << "bridge.conf:14: listen: 192.168.1.20 is not a loopback address";
}

void TestBridgeProgram::badConfigurationStopsBeforeStarting() {
    QFETCH(QString, write);
    QFETCH(bool, openPassword);
    QFETCH(QString, message);
    ProgramFixture f;
    TMqttProbe probe(f.broker);
    QVERIFY(probe.WaitReady());
    // A CA file is named in [mqtt]: the file exists and can be read, but
    // holds no certificate; the broker would never be reached.
    const QString notCertificate = f.folder.filePath(QStringLiteral("ca.pem"));
    SaveWholeFile(notCertificate, "no certificate\n");
    const bool tls = message.startsWith(QStringLiteral("tls_ca_file"));
    const QString config =
        f.Config(write, tls ? QStringLiteral("tls_ca_file = ") + notCertificate : QString());
    if (tls)
        message = QStringLiteral("bridge.conf:9: ") + message;
    if (openPassword)
        QFile::setPermissions(f.folder.filePath(QStringLiteral("password")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ReadOther);
    f.bridge.start(QStringLiteral(GLODRIK_BRIDGE_PATH), {QStringLiteral("--config"), config});
    QVERIFY(f.bridge.waitForFinished(5000));
    QCOMPARE(f.bridge.exitCode(), 2);
    const QString log = f.BridgeLog();
    QVERIFY2(log.contains(message), qPrintable(log));
    // Nothing started: no message reached the broker, no file the archive.
    QTest::qWait(300);
    QCOMPARE(probe.Count(), 0);
    QVERIFY(!QFile::exists(f.Archive()));
    QVERIFY(f.simulator.Received().isEmpty());
}
