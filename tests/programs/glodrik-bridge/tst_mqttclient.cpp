// The MQTT client against a real mosquitto broker started for the test.
#include "mosquittobroker.h"
#include "mqttclient.h"

#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <thread>

#include <memory>

namespace {

constexpr int kEventTimeoutMs = 10000;

// Topics of a test of their own: retained messages outlive a test.
QString Topic(const QString& leaf) {
    return QStringLiteral("glodrik/test/%1/%2")
        .arg(QString::fromLatin1(QTest::currentTestFunction()), leaf);
}

bool IsRetained(const TMqttProbe::TReceived& received) {
    return received.Retained;
}

} // namespace

class TestMqttClient : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void connects_data();
    void connects();
    void publishesRetainedAndLive_data();
    void publishesRetainedAndLive();
    void publishesOnlyWhileConnected();
    void resubscribesAfterBrokerRestart();
    void backsOffWhileBrokerIsDown();
    void lastWill_data();
    void lastWill();
    void survivesDeletionFromSlot_data();
    void survivesDeletionFromSlot();
    void connectsOverTls();
    void checksTheBrokersNameOverTls_data();
    void checksTheBrokersNameOverTls();
    void looksTheBrokerUpAside_data();
    void looksTheBrokerUpAside();
    void brokerSilentIsNamed();

private:
    // A started client connected to the broker.
    std::unique_ptr<TMqttClient> ConnectedClient(const QString& clientId = {});

    std::unique_ptr<TMosquittoBroker> m_broker;
};

void TestMqttClient::initTestCase() {
    m_broker = std::make_unique<TMosquittoBroker>();
    QVERIFY2(m_broker->Start(), qPrintable(m_broker->ErrorString()));
}

void TestMqttClient::cleanup() {
    // A test that took the broker down leaves it running again.
    QVERIFY2(m_broker->Start(), qPrintable(m_broker->ErrorString()));
}

std::unique_ptr<TMqttClient> TestMqttClient::ConnectedClient(const QString& clientId) {
    auto client = std::make_unique<TMqttClient>();
    client->Start(m_broker->ClientSettings(clientId));
    if (!QTest::qWaitFor([&] { return client->IsConnected(); }, kEventTimeoutMs))
        return nullptr;
    return client;
}

void TestMqttClient::connects_data() {
    QTest::addColumn<bool>("brokerListens");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("right password") << true << "glodrik"
                                    << "hemligt" << true;
    QTest::newRow("wrong password") << true << "glodrik"
                                    << "falskt" << false;
    QTest::newRow("unknown user") << true << "okand"
                                  << "hemligt" << false;
    QTest::newRow("no user") << true << ""
                             << "" << false;
    QTest::newRow("nobody listening") << false << "glodrik"
                                      << "hemligt" << false;
}

void TestMqttClient::connects() {
    QFETCH(bool, brokerListens);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, accepted);

    // A broker started and stopped again leaves a port nobody listens on.
    TMosquittoBroker closedBroker;
    TMqttClient::TSettings settings = m_broker->ClientSettings();
    if (!brokerListens) {
        QVERIFY(closedBroker.Start());
        settings.Port = closedBroker.Port();
        closedBroker.Stop();
    }
    settings.Username = user;
    settings.Password = password;

    TMqttClient client;
    QSignalSpy connected(&client, &TMqttClient::Connected);
    QSignalSpy errors(&client, &TMqttClient::Error);
    client.Start(settings);

    if (accepted) {
        QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, kEventTimeoutMs);
        QVERIFY(client.IsConnected());
        QCOMPARE(client.ConnectCount(), 1);
        QCOMPARE(errors.count(), 0);
        return;
    }
    // A refusal is reported once and tried again later.
    QTRY_VERIFY_WITH_TIMEOUT(client.ConnectAttempts() >= 2, kEventTimeoutMs);
    QCOMPARE(errors.count(), 1);
    QVERIFY(!errors.first().first().toString().isEmpty());
    QCOMPARE(connected.count(), 0);
    QVERIFY(!client.IsConnected());
    QCOMPARE(client.ConnectCount(), 0);
}

void TestMqttClient::publishesRetainedAndLive_data() {
    QTest::addColumn<bool>("retain");
    QTest::addColumn<int>("qos");

    QTest::newRow("retained, qos 0") << true << 0;
    QTest::newRow("retained, qos 1") << true << 1;
    QTest::newRow("live, qos 0") << false << 0;
    QTest::newRow("live, qos 1") << false << 1;
}

void TestMqttClient::publishesRetainedAndLive() {
    QFETCH(bool, retain);
    QFETCH(int, qos);
    const QString topic = Topic(QStringLiteral("value%1%2").arg(retain).arg(qos));
    const QString marker = Topic(QStringLiteral("marker%1%2").arg(retain).arg(qos));
    const QByteArray payload = "21.5";

    TMqttProbe early(*m_broker, Topic(QStringLiteral("#")));
    QVERIFY(early.WaitReady());
    const auto publisher = ConnectedClient();
    QVERIFY(publisher);

    QVERIFY(publisher->Publish(topic, payload, retain, qos));
    QVERIFY(publisher->Publish(marker, "end", true, 1));
    QCOMPARE(publisher->PublishedCount(), quint64(2));
    // A subscriber that is there sees it as it happens, whether kept or not.
    QVERIFY(early.WaitForPayload(topic, payload));
    QVERIFY(!early.Last(topic)->Retained);
    // The marker has passed the broker: both are stored if they are kept.
    QVERIFY(early.WaitForAny(marker));

    // One that comes later gets only what the broker kept, marked so.
    TMqttProbe late(*m_broker, Topic(QStringLiteral("#")));
    QVERIFY(late.WaitFor(marker, IsRetained));
    QCOMPARE(late.Received(topic).size(), retain ? 1 : 0);
    if (retain) {
        QCOMPARE(late.Last(topic)->Payload, payload);
        QVERIFY(late.Last(topic)->Retained);
    }
}

void TestMqttClient::publishesOnlyWhileConnected() {
    TMqttClient client;
    QVERIFY(!client.Publish(Topic(QStringLiteral("a")), "1", false));

    client.Start(m_broker->ClientSettings());
    QTRY_VERIFY_WITH_TIMEOUT(client.IsConnected(), kEventTimeoutMs);
    QVERIFY(client.Publish(Topic(QStringLiteral("a")), "1", false));

    QSignalSpy disconnected(&client, &TMqttClient::Disconnected);
    m_broker->Stop();
    QTRY_COMPARE_WITH_TIMEOUT(disconnected.count(), 1, kEventTimeoutMs);
    QVERIFY(!disconnected.first().first().toString().isEmpty());
    QVERIFY(!client.IsConnected());
    QVERIFY(!client.Publish(Topic(QStringLiteral("a")), "2", false));
    QCOMPARE(client.PublishedCount(), quint64(1));

    // Stop() is not a lost connection and ends the tries.
    client.Stop();
    const int attempts = client.ConnectAttempts();
    QVERIFY(m_broker->Start());
    QTest::qWait(1500);
    QCOMPARE(client.ConnectAttempts(), attempts);
    QCOMPARE(disconnected.count(), 1);
    QVERIFY(!client.IsConnected());
}

void TestMqttClient::resubscribesAfterBrokerRestart() {
    const QString topic = Topic(QStringLiteral("command"));
    TMqttClient subscriber;
    QSignalSpy connected(&subscriber, &TMqttClient::Connected);
    QSignalSpy disconnected(&subscriber, &TMqttClient::Disconnected);
    QSignalSpy messages(&subscriber, &TMqttClient::Message);
    subscriber.Subscribe(topic);
    subscriber.Start(m_broker->ClientSettings());
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, kEventTimeoutMs);

    // The restarted broker has forgotten every subscription.
    QVERIFY2(m_broker->Restart(), qPrintable(m_broker->ErrorString()));
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 2, 3 * kEventTimeoutMs);
    QCOMPARE(disconnected.count(), 1);
    QCOMPARE(subscriber.ConnectCount(), 2);

    const auto publisher = ConnectedClient();
    QVERIFY(publisher);
    // The subscription may still be on its way: publish until it arrives.
    QTRY_VERIFY_WITH_TIMEOUT((publisher->Publish(topic, "on", false), messages.count() > 0),
                             kEventTimeoutMs);
    QCOMPARE(messages.first().at(0).toString(), topic);
    QCOMPARE(messages.first().at(1).toByteArray(), QByteArray("on"));
    QCOMPARE(messages.first().at(2).toBool(), false);
}

void TestMqttClient::backsOffWhileBrokerIsDown() {
    const auto client = ConnectedClient();
    QVERIFY(client);
    QSignalSpy connected(client.get(), &TMqttClient::Connected);

    m_broker->Stop();
    QTRY_VERIFY_WITH_TIMEOUT(!client->IsConnected(), kEventTimeoutMs);
    const int attempts = client->ConnectAttempts();
    // Tries after 1 and 3 seconds, the next at 7: a client trying faster
    // (or at once) would have tried more often by then.
    QTest::qWait(4500);
    const int made = client->ConnectAttempts() - attempts;
    QVERIFY2(made >= 1 && made <= 3, qPrintable(QString::number(made)));
    QVERIFY(client->RetryDelaySeconds() >= 4);

    QVERIFY(m_broker->Start());
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, 3 * kEventTimeoutMs);
    QCOMPARE(client->RetryDelaySeconds(), 1);
}

void TestMqttClient::lastWill_data() {
    QTest::addColumn<bool>("cleanStop");
    QTest::addColumn<bool>("willSent");

    QTest::newRow("killed") << false << true;
    QTest::newRow("stopped") << true << false;
}

void TestMqttClient::lastWill() {
    QFETCH(bool, cleanStop);
    QFETCH(bool, willSent);
    const QString willTopic = Topic(QStringLiteral("%1/status").arg(QTest::currentDataTag()));
    const QString marker = Topic(QStringLiteral("%1/marker").arg(QTest::currentDataTag()));

    TMqttProbe early(*m_broker, Topic(QStringLiteral("%1/#").arg(QTest::currentDataTag())));
    QVERIFY(early.WaitReady());

    QProcess willClient;
    willClient.start(QStringLiteral(MQTT_WILL_CLIENT_PATH),
                     {m_broker->Host(), QString::number(m_broker->Port()), m_broker->User(),
                      m_broker->Password(), willTopic, QStringLiteral("offline")});
    QVERIFY(willClient.waitForStarted());
    QByteArray output;
    const auto said = [&](const char* line) {
        output += willClient.readAllStandardOutput();
        return output.contains(line);
    };
    QTRY_VERIFY_WITH_TIMEOUT(said("connected\n"), kEventTimeoutMs);

    if (cleanStop) {
        willClient.write("stop\n");
        QTRY_VERIFY_WITH_TIMEOUT(said("stopped\n"), kEventTimeoutMs);
    } else {
        willClient.kill();
    }
    QTRY_COMPARE_WITH_TIMEOUT(willClient.state(), QProcess::NotRunning, kEventTimeoutMs);
    QCOMPARE(willClient.exitStatus(), cleanStop ? QProcess::NormalExit : QProcess::CrashExit);

    if (willSent) {
        QVERIFY(early.WaitForPayload(willTopic, "offline"));
        TMqttProbe late(*m_broker, willTopic);
        QVERIFY(late.WaitFor(willTopic, IsRetained));
        QCOMPARE(late.Last(willTopic)->Payload, QByteArray("offline"));
        return;
    }
    // Give the broker time to act on the closed connection, then look for
    // the will behind a retained marker.
    QTest::qWait(1000);
    const auto publisher = ConnectedClient();
    QVERIFY(publisher);
    QVERIFY(publisher->Publish(marker, "end", true, 1));
    QVERIFY(early.WaitForAny(marker));
    TMqttProbe late(*m_broker, Topic(QStringLiteral("#")));
    QVERIFY(late.WaitFor(marker, IsRetained));
    QCOMPARE(late.Received(willTopic).size(), 0);
    QCOMPARE(early.Received(willTopic).size(), 0);
}

void TestMqttClient::survivesDeletionFromSlot_data() {
    QTest::addColumn<QString>("signal");

    QTest::newRow("Connected") << "Connected";
    QTest::newRow("Message") << "Message";
    QTest::newRow("Disconnected") << "Disconnected";
}

void TestMqttClient::survivesDeletionFromSlot() {
    QFETCH(QString, signal);
    const QString topic = Topic(QStringLiteral("kept"));

    // Retained: the message comes right behind the CONNACK and the SUBACK.
    const auto publisher = ConnectedClient();
    QVERIFY(publisher);
    QVERIFY(publisher->Publish(topic, "1", true, 1));

    QPointer<TMqttClient> client = new TMqttClient;
    const auto remove = [&] { delete client.data(); };
    if (signal == QLatin1String("Connected"))
        connect(client, &TMqttClient::Connected, this, remove);
    else if (signal == QLatin1String("Message"))
        connect(client, &TMqttClient::Message, this, remove);
    else
        connect(client, &TMqttClient::Disconnected, this, remove);
    client->Subscribe(topic);
    client->Start(m_broker->ClientSettings());
    if (signal == QLatin1String("Disconnected")) {
        QTRY_VERIFY_WITH_TIMEOUT(client && client->IsConnected(), kEventTimeoutMs);
        QVERIFY(m_broker->Restart());
    }
    QTRY_VERIFY_WITH_TIMEOUT(client.isNull(), 3 * kEventTimeoutMs);
    // The event loop runs on with the client's notifiers and timers gone.
    QTest::qWait(200);
}

void TestMqttClient::connectsOverTls() {
    TMosquittoBroker broker;
    QVERIFY2(broker.EnableTls(), qPrintable(broker.ErrorString()));
    QVERIFY2(broker.Start(), qPrintable(broker.ErrorString()));
    const QString topic = Topic(QStringLiteral("secret"));

    TMqttClient::TSettings settings = broker.ClientSettings();
    settings.Port = broker.TlsPort();
    settings.TlsCaFile = broker.TlsCaFile();
    TMqttClient client;
    QSignalSpy errors(&client, &TMqttClient::Error);
    QSignalSpy messages(&client, &TMqttClient::Message);
    client.Subscribe(topic);
    client.Start(settings);
    QTRY_VERIFY_WITH_TIMEOUT(client.IsConnected(), kEventTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT((client.Publish(topic, "x", false), messages.count() > 0),
                             kEventTimeoutMs);
    QCOMPARE(messages.first().at(1).toByteArray(), QByteArray("x"));
    QCOMPARE(errors.count(), 0);

    // The plain port does not speak TLS.
    TMqttClient plainTls;
    QSignalSpy plainErrors(&plainTls, &TMqttClient::Error);
    settings.Port = broker.Port();
    plainTls.Start(settings);
    QTRY_VERIFY_WITH_TIMEOUT(plainErrors.count() > 0, kEventTimeoutMs);
    QVERIFY(!plainTls.IsConnected());

    // Another authority than the broker's: the error names the certificate.
    TMosquittoBroker other;
    QVERIFY2(other.EnableTls(), qPrintable(other.ErrorString()));
    settings.Port = broker.TlsPort();
    settings.TlsCaFile = other.TlsCaFile();
    TMqttClient wrongCa;
    QSignalSpy wrongCaErrors(&wrongCa, &TMqttClient::Error);
    QVERIFY(wrongCa.Start(settings));
    QTRY_VERIFY_WITH_TIMEOUT(wrongCaErrors.count() > 0, kEventTimeoutMs);
    const QString error = wrongCaErrors.first().at(0).toString();
    QVERIFY2(error.contains(QStringLiteral("certificate verify failed")), qPrintable(error));
    QVERIFY(!wrongCa.IsConnected());
}

void TestMqttClient::checksTheBrokersNameOverTls_data() {
    QTest::addColumn<QString>("certifiedFor");
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("address for address") << "IP:127.0.0.1"
                                         << "127.0.0.1" << true;
    QTest::newRow("name for name") << "DNS:localhost"
                                   << "localhost" << true;
    // The name resolves to the certified address, but the name is what the
    // certificate must vouch for.
    QTest::newRow("address for name") << "IP:127.0.0.1"
                                      << "localhost" << false;
    QTest::newRow("another name") << "DNS:elsewhere.example"
                                  << "localhost" << false;
}

void TestMqttClient::checksTheBrokersNameOverTls() {
    QFETCH(QString, certifiedFor);
    QFETCH(QString, host);
    QFETCH(bool, accepted);
    TMosquittoBroker broker;
    QVERIFY2(broker.EnableTls(certifiedFor), qPrintable(broker.ErrorString()));
    QVERIFY2(broker.Start(), qPrintable(broker.ErrorString()));
    TMqttClient::TSettings settings = broker.ClientSettings();
    settings.Host = host;
    settings.Port = broker.TlsPort();
    settings.TlsCaFile = broker.TlsCaFile();
    TMqttClient client;
    QSignalSpy errors(&client, &TMqttClient::Error);
    QVERIFY(client.Start(settings));
    if (accepted) {
        QTRY_VERIFY_WITH_TIMEOUT(client.IsConnected(), kEventTimeoutMs);
        QCOMPARE(errors.count(), 0);
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(errors.count() > 0, kEventTimeoutMs);
    const QString error = errors.first().at(0).toString();
    QVERIFY2(error.contains(QStringLiteral("certificate verify failed")), qPrintable(error));
    QVERIFY(!client.IsConnected());
}

void TestMqttClient::looksTheBrokerUpAside_data() {
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QString>("error");
    // A resolver whose server does not answer for a long while.
    QTest::newRow("slow resolver") << 3000 << QStringList{QStringLiteral("127.0.0.1")} << "";
    // Nobody listens on the first address the name has.
    QTest::newRow("second address")
        << 0 << QStringList{QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.1")} << "";
    QTest::newRow("no address") << 0 << QStringList{} << "could not be looked up: not known here";
}

void TestMqttClient::looksTheBrokerUpAside() {
    QFETCH(int, delayMs);
    QFETCH(QStringList, addresses);
    QFETCH(QString, error);
    TMqttClient::TSettings settings = m_broker->ClientSettings();
    settings.Host = QStringLiteral("broker.glodrik.test");
    QAtomicInt looked;
    settings.Resolve = [&](const QByteArray& host) {
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        looked.fetchAndAddOrdered(1);
        return host == "broker.glodrik.test"
                   ? THostLookup::TResult{.Addresses = addresses,
                                          .Error = addresses.isEmpty()
                                                       ? QStringLiteral("not known here")
                                                       : QString()}
                   : THostLookup::TResult{};
    };
    // Ticks of the event loop while the lookup takes its time.
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(50);
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start();
    TMqttClient client;
    QSignalSpy errors(&client, &TMqttClient::Error);
    QElapsedTimer started;
    started.start();
    QVERIFY(client.Start(settings));
    QVERIFY(started.elapsed() < delayMs / 2 + 200);
    if (!error.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(errors.count() > 0, kEventTimeoutMs);
        QVERIFY2(errors.first().at(0).toString().contains(error),
                 qPrintable(errors.first().at(0).toString()));
        // Looked up again at the next try.
        QTRY_VERIFY_WITH_TIMEOUT(looked.loadAcquire() >= 2, kEventTimeoutMs);
        QCOMPARE(errors.count(), 1);
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(client.IsConnected(), delayMs + kEventTimeoutMs);
    QVERIFY(started.elapsed() >= delayMs);
    QVERIFY2(ticks >= delayMs / 50 / 2, qPrintable(QString::number(ticks)));
    QCOMPARE(client.ConnectAttempts(), 1);
    QCOMPARE(errors.count(), 0);
    // The lookup was made once, and the client's deletion with a lookup
    // under way leaves its thread harmless.
    QCOMPARE(looked.loadAcquire(), 1);
    client.Stop();
}

void TestMqttClient::brokerSilentIsNamed() {
    TMqttClient::TSettings settings = m_broker->ClientSettings();
    settings.KeepAliveSeconds = 5; // the least the library takes
    TMqttClient client;
    QSignalSpy disconnected(&client, &TMqttClient::Disconnected);
    client.Start(settings);
    QTRY_VERIFY_WITH_TIMEOUT(client.IsConnected(), kEventTimeoutMs);
    // The broker holds the connection open and answers no ping: the
    // keep-alive ends it, and the reason says so.
    m_broker->Freeze();
    QTRY_VERIFY_WITH_TIMEOUT(disconnected.count() > 0, 20000);
    m_broker->Resume();
    const QString reason = disconnected.first().at(0).toString();
    QVERIFY2(reason.contains(QStringLiteral("keep-alive")), qPrintable(reason));
    QVERIFY2(!reason.contains(QStringLiteral("Unknown error")), qPrintable(reason));
}

QTEST_GUILESS_MAIN(TestMqttClient)
#include "tst_mqttclient.moc"
