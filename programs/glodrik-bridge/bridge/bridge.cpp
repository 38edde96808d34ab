#include "bridge.h"

#include "archivehealth.h"
#include "auditlog.h"
#include "burnernotices.h"
#include "cleaningbutton.h"
#include "counterkeeper.h"
#include "dayarchive.h"
#include "diagnostics.h"
#include "eventkinds.h"
#include "figuretopics.h"
#include "frames.h"
#include "historylines.h"
#include "historywriter.h"
#include "logsampler.h"
#include "mqttclient.h"
#include "notifier.h"
#include "ownercounters.h"
#include "remotewrites.h"
#include "servicesession.h"
#include "statepublisher.h"
#include "storesetting.h"
#include "tprocessimage.h"
#include "tzuiolist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <thread>

namespace {

// The feed writes its events into a history; the bridge shows none, so a
// few recent ones are all it keeps.
constexpr qsizetype kHistoryLimit = 64;

// The diagnostic states are told at most once a minute.
constexpr qint64 kDiagnosticQuietSeconds = 60;

// Where the owner's counts and the database's backlog are kept: the
// service's state folder (systemd's StateDirectory= gives it), else the
// archive's folder.
QString StateFolder(const TBridgeConfig& config) {
    return qEnvironmentVariableIsSet("STATE_DIRECTORY")
               ? qEnvironmentVariable("STATE_DIRECTORY").section(u':', 0, 0)
               : config.Archive.Folder;
}

// How often the counts are written at most: a minute, or for tests what
// GLODRIK_BRIDGE_TEST_COUNTER_MS says.
std::chrono::milliseconds CounterInterval() {
    const int ms = qEnvironmentVariableIntValue("GLODRIK_BRIDGE_TEST_COUNTER_MS");
    return ms > 0 ? std::chrono::milliseconds(ms) : TCounterKeeper::kInterval;
}

// For tests: the wall clock as if it had been GLODRIK_BRIDGE_TEST_CLOCK
// (an ISO date and time with its offset) when the bridge started.
qint64 ClockOffsetMs() {
    const QString start = qEnvironmentVariable("GLODRIK_BRIDGE_TEST_CLOCK");
    if (start.isEmpty())
        return 0;
    const QDateTime then = QDateTime::fromString(start, Qt::ISODate);
    return then.isValid() ? QDateTime::currentDateTimeUtc().msecsTo(then) : 0;
}

} // namespace

TBridge::TBridge(TBridgeConfig config, QObject* parent)
    : QObject(parent), FConfig(std::move(config)), FBase(BridgeBase(FConfig)),
      FImage(std::make_unique<TProcessImage>(&FPointOwner,
                                             [](TZuIO* point) { RequestWrite(*point); })),
      FTopics(BridgeTopics(*FImage)), FLink(new TBridgeLink(*FImage, this)),
      FSampler(std::make_unique<TLogSampler>(*FImage)),
      FArchive(
          std::make_unique<TDayArchive>(FConfig.Archive.Folder, FConfig.Archive.KeepDays, *FImage)),
      FArchiveHealth(std::make_unique<TArchiveHealth>([this](const QString& line) { Log(line); })),
      FHistory(kHistoryLimit),
      // The feed looks at the clock for many reads a second; local time costs
      // a time-zone conversion each, and the bridge shows no event's time.
      FFeed(FHistory, FStatistics, [] { return QDateTime::currentDateTimeUtc(); }),
      FCounters(std::make_unique<TOwnerCounters>(FConfig.Pellets.ScrewKgPerHour,
                                                 FConfig.Pellets.KwhPerKg)),
      FKeeper(std::make_unique<TCounterKeeper>(
          StateFolder(FConfig) + QStringLiteral("/counters.json"), *FCounters,
          [this](const QString& line) { Log(line); }, CounterInterval())),
      FClockOffsetMs(ClockOffsetMs()), FMqtt(new TMqttClient(this)),
      FAudit(std::make_unique<TAuditLog>(FConfig.Archive.Folder)) {
    // Without a window nobody ticks "Visa i realtid": the burner's state and
    // its timers are scanned all the time.
    FImage->SetSwitchedScan(true);
    FLink->SetParameterInterval(std::chrono::seconds(FConfig.Serial.ParameterInterval));
    FLink->OnLog = [this](const QString& line) { Log(line); };
    connect(FLink, &TBridgeLink::StateChanged, this, &TBridge::LinkStateChanged);
    connect(FLink, &TBridgeLink::LineLost, this, [this] {
        FFeed.LineLost();
        FService->LineLost();
    });
    FService = std::make_unique<TServiceSession>(
        FConfig, *FLink, *FAudit, [this] { return Now(); },
        [this](const QString& line) { Log(line); },
        [this](const TZuIO& point) {
            for (const TTopic& topic : FTopics)
                if (topic.Point == &point &&
                    (topic.Kind == TTopic::TKind::Value || topic.Kind == TTopic::TKind::Text))
                    return topic.Name + u' ' + TopicValue(topic);
            return QStringLiteral("%1 %2")
                .arg(QChar::fromLatin1(point.MsgCode()))
                .arg(point.Value());
        });
    FImage->IOList()->OnRead = [this](TZuIO& point) { Read(point); };

    FStates = std::make_unique<TStatePublisher>(
        FBase, [this](const QString& topic, const QByteArray& payload) {
            return FMqtt->Publish(topic, payload, true);
        });
    for (const TTopic& topic : FTopics)
        FStates->Add(topic.Id, [this, topic]() -> std::optional<QString> {
            if (!FRead.contains(topic.Point))
                return std::nullopt;
            return TopicValue(topic);
        });
    AddFigures();
    AddOwnerFigures();
    AddDiagnostics();
    AddHistory();
    AddService();
    // Whether the day files are written, whatever the controller does.
    FFigures.append(TArchiveHealth::Topic());
    FStates->Add(TArchiveHealth::Topic().Id, [this]() -> std::optional<QString> {
        if (!FArchiveHealth->Known())
            return std::nullopt;
        return FArchiveHealth->State();
    });

    FWrites = std::make_unique<TRemoteWrites>(
        FConfig, FTopics,
        [this](const QString& id, const QByteArray& json) { PublishResult(id, json); },
        [this](const QString& line, bool wentOut) { FAudit->Append(line, wentOut); });
    FAudit->OnError = [this](const QString& text) { Log(QStringLiteral("audit: ") + text); };
    const auto ownerAudit = [this](const QString& line) { FAudit->Append(line, false); };
    FStore = std::make_unique<TStoreSetting>(
        FConfig.Pellets.StoreMaxKg, *FCounters, *FKeeper,
        [this](const QByteArray& json) {
            PublishResult(kStoreNumber, json);
            FStates->Tick(QDateTime::currentDateTime());
        },
        ownerAudit);
    FCleaned = std::make_unique<TCleaningButton>(
        *FCounters, *FKeeper,
        [this](const QByteArray& json) {
            PublishResult(kCleanedButton, json);
            FStates->Tick(QDateTime::currentDateTime());
        },
        ownerAudit);
    FWrites->Answering = [this] { return Online(); };
    FWrites->InService = [this] { return FService->InSession(); };
    FWrites->OnTheLine = [this](const TZuIO& point) { return FLink->Writing() == &point; };
    FLink->Scheduler().OnWriteAnswered = [this](TZuIO* point) { FWrites->WriteAnswered(*point); };
    FLink->OnWriteSent = [this](TZuIO* point) { FWrites->WriteSent(*point); };
    FLink->OnWriteUnanswered = [this](TZuIO* point) { FWrites->WriteUnanswered(*point); };

    connect(FMqtt, &TMqttClient::Connected, this, &TBridge::MqttConnected);
    connect(FMqtt, &TMqttClient::Disconnected, this, [this](const QString& reason) {
        Log(QStringLiteral("MQTT: disconnected: ") + reason);
    });
    connect(FMqtt, &TMqttClient::Error, this,
            [this](const QString& text) { Log(QStringLiteral("MQTT: ") + text); });
    connect(FMqtt, &TMqttClient::Message, this, &TBridge::MqttMessage);

    FTick.setInterval(1000);
    connect(&FTick, &QTimer::timeout, this, &TBridge::Tick);
}

TBridge::~TBridge() {
    // The session's end tells the states, which read members gone by then.
    FService->OnChanged = nullptr;
    FImage->IOList()->OnRead = nullptr;
    FHistory.OnAdded = nullptr;
}

void TBridge::AddFigures() {
    for (TFigure& figure : BurnerFigures()) {
        FFigures.append(figure.Topic);
        // Figures of a controller not yet heard are none at all.
        FStates->Add(figure.Topic.Id,
                     [this, value = std::move(figure.Value)]() -> std::optional<QString> {
                         if (FRead.isEmpty())
                             return std::nullopt;
                         return value(FKeeper->Written().Burner);
                     });
    }
}

void TBridge::AddOwnerFigures() {
    for (TOwnerFigure& figure : OwnerFigures(FConfig.Pellets)) {
        FFigures.append(figure.Topic);
        if (!figure.Value)
            continue; // a button has no state
        FStates->Add(figure.Topic.Id,
                     [this, value = std::move(figure.Value)]() -> std::optional<QString> {
                         if (FRead.isEmpty())
                             return std::nullopt;
                         return value(FKeeper->Written(), Now());
                     });
    }
}

void TBridge::AddService() {
    if (FConfig.Service.Address.isEmpty())
        return;
    for (const TFigureTopic& topic : TServiceSession::Topics()) {
        FFigures.append(topic);
        if (topic.Component == u"sensor")
            FStates->Add(topic.Id,
                         [this]() -> std::optional<QString> { return FService->SessionState(); });
    }
    FService->OnChanged = [this] { FStates->Tick(QDateTime::currentDateTime()); };
}

void TBridge::AddHistory() {
    if (FConfig.History.Url.isEmpty())
        return;
    FHistoryWriter =
        std::make_unique<THistoryWriter>(QUrl(FConfig.History.Url), FConfig.History.BatchSeconds,
                                         StateFolder(FConfig) + QStringLiteral("/history-backlog"),
                                         qint64(FConfig.History.BacklogMb) * 1024 * 1024,
                                         [this](const QString& line) { Log(line); });
    FFigures.append(HistoryDroppedTopic());
    FStates->Add(
        HistoryDroppedTopic().Id,
        [this]() -> std::optional<QString> { return QString::number(FHistoryWriter->Dropped()); },
        kDiagnosticQuietSeconds);
}

void TBridge::AddDiagnostics() {
    FDiagnostics = std::make_unique<TDiagnostics>(TDiagnostics::TClock::now());
    for (TDiagnosticFigure& figure : DiagnosticFigures()) {
        FFigures.append(figure.Topic);
        // They change every second; a minute is news enough.
        FStates->Add(
            figure.Topic.Id,
            [this, value = std::move(figure.Value)] { return value(*FDiagnostics); },
            kDiagnosticQuietSeconds);
    }
    FFigures.append(CurrentAlarmTopic());
    FStates->Add(CurrentAlarmTopic().Id, [this]() -> std::optional<QString> {
        if (!FRead.contains(FImage->Point(QStringLiteral("LarmRegister"))))
            return std::nullopt;
        return CurrentAlarms();
    });
    FFigures.append(EventTopic());
    FNotifier = new TNotifier(
        FConfig.Notify.Command, FConfig.Mqtt.Name, FConfig.Notify.MaxPerHour,
        FConfig.Notify.TimeoutSeconds, [this](const QString& line) { Log(line); }, {}, this);
    FNotices = std::make_unique<TBurnerNotices>(*FNotifier,
                                                std::chrono::minutes(FConfig.Notify.SilentMinutes));
    FHistory.OnAdded = [this](const TEvent& event, qsizetype) {
        PublishEvent(event);
        FNotices->Event(event);
        try {
            FArchive->RecordEvent(event);
        } catch (const std::exception& error) {
            // Told only while the rows are written: a disk that refuses the
            // rows is told by them, once, not by every event in turn.
            if (FArchiveHealth->Known() && FArchiveHealth->Ok())
                FArchiveHealth->Failed(QString::fromUtf8(error.what()),
                                       TArchiveHealth::TClock::now());
        }
    };
}

QString TBridge::CurrentAlarms() const {
    QStringList lit;
    for (const TTopic& topic : FTopics)
        if (topic.Kind == TTopic::TKind::Alarm && TopicValue(topic) == u"1")
            lit << topic.Name.mid(topic.Name.indexOf(u':') + 2); // after "Larm: "
    return lit.isEmpty() ? QStringLiteral("inget") : lit.join(QStringLiteral(", "));
}

void TBridge::PublishEvent(const TEvent& event) {
    if (!FMqtt->IsConnected())
        return;
    const QJsonObject message{{QStringLiteral("event_type"), EventKinds::Of(event)},
                              {QStringLiteral("text"), event.Text},
                              {QStringLiteral("time"), event.Time.toString(Qt::ISODate)}};
    FMqtt->Publish(FBase + QStringLiteral("/state/") + EventTopic().Id,
                   QJsonDocument(message).toJson(QJsonDocument::Compact), false, 1);
}

void TBridge::PublishResult(const QString& id, const QByteArray& json) {
    FMqtt->Publish(FBase + QStringLiteral("/set/") + id + QStringLiteral("/result"), json, false,
                   1);
}

QDateTime TBridge::Now() const {
    const QDateTime now = QDateTime::currentDateTime();
    return FClockOffsetMs == 0 ? now : now.addMSecs(FClockOffsetMs);
}

bool TBridge::Start() {
    Log(QStringLiteral("starting: port %1, broker %2:%3, topics %4, archive %5")
            .arg(FConfig.Serial.Port, FConfig.Mqtt.Host)
            .arg(FConfig.Mqtt.Port)
            .arg(FBase, FConfig.Archive.Folder));
    if (FConfig.Write.Bounds.isEmpty())
        Log(QStringLiteral("read-only: no parameter may be written remotely"));
    TMqttClient::TSettings settings;
    settings.Host = FConfig.Mqtt.Host;
    settings.Port = FConfig.Mqtt.Port;
    settings.Username = FConfig.Mqtt.Username;
    settings.Password = FConfig.Mqtt.Password;
    settings.TlsCaFile = FConfig.Mqtt.TlsCaFile;
    settings.ClientId = QStringLiteral("glodrik-bridge-") + FConfig.Mqtt.Name;
    settings.WillTopic = FBase + QStringLiteral("/availability");
    settings.WillPayload = "offline";
    settings.WillRetain = true;
    // For tests only: a resolver that takes this long to answer, as one
    // whose server does not reply.
    if (const int slowMs = qEnvironmentVariableIntValue("GLODRIK_BRIDGE_TEST_SLOW_LOOKUP_MS");
        slowMs > 0)
        settings.Resolve = [slowMs](const QByteArray& host) {
            std::this_thread::sleep_for(std::chrono::milliseconds(slowMs));
            return THostLookup::SystemResolve(host);
        };
    // A command's retain flag as it was published: a retained command is
    // refused also when it comes while the bridge is connected.
    FMqtt->Subscribe(FBase + QStringLiteral("/set/+"), 1, true);
    if (!FMqtt->Start(settings))
        return false;
    FKeeper->Load();
    if (QFileInfo::exists(RunningMark())) {
        Log(QStringLiteral("the service did not stop cleanly last time"));
        FNotices->StartedAfterCrash();
    }
    QDir().mkpath(QFileInfo(RunningMark()).absolutePath());
    QFile mark(RunningMark());
    if (!mark.open(QIODevice::WriteOnly))
        Log(QStringLiteral("cannot write %1: a crash will not be told").arg(RunningMark()));
    FLink->Start(FConfig.Serial.Port);
    if (!FService->Start())
        return false;
    FRunning.start();
    FTick.start();
    return true;
}

void TBridge::Stop() {
    FTick.stop();
    Log(QStringLiteral("stopping after %1 s: %2 replies, %3 state messages published")
            .arg(FRunning.elapsed() / 1000)
            .arg(FLink->Replies())
            .arg(FStates->Published()));
    // A write under way gets its result while the broker is still there.
    FWrites->LinkDown(QStringLiteral("the service stopped"));
    if (FMqtt->IsConnected())
        FMqtt->Publish(FBase + QStringLiteral("/availability"), "offline", true, 1);
    FMqtt->Stop();
    FService->Stop();
    FLink->Stop();
    FCounters->Advance(FStatistics.Total(), Now());
    FKeeper->Flush();
    QFile::remove(RunningMark());
}

QString TBridge::RunningMark() const {
    return QFileInfo(FKeeper->Path()).absolutePath() + QStringLiteral("/running");
}

quint64 TBridge::StatesPublished() const {
    return FStates->Published();
}

bool TBridge::Online() const {
    return FLink->State() == TBridgeLink::TState::Answering;
}

bool TBridge::AllRead() const {
    return qsizetype(FRead.size()) >= FImage->IOList()->Items.Count();
}

void TBridge::Read(TZuIO& point) {
    FRead.insert(&point);
    FFeed.Read(point);
    FWrites->Read(point);
}

void TBridge::LinkStateChanged(TBridgeLink::TState state) {
    switch (state) {
    case TBridgeLink::TState::Waiting:
        FRead.clear();
        FFeed.Connected(FConfig.Serial.Port);
        FWasSilent = false;
        break;
    case TBridgeLink::TState::Silent:
        FFeed.SilenceBegun();
        FWasSilent = true;
        FWrites->LinkDown(QStringLiteral("the controller fell silent"));
        break;
    case TBridgeLink::TState::Answering:
        if (FWasSilent)
            FFeed.SilenceEnded();
        FWasSilent = false;
        break;
    case TBridgeLink::TState::Closed:
        FWrites->LinkDown(QStringLiteral("the line was lost"));
        break;
    }
    PublishAvailability();
}

void TBridge::Tick() {
    // A second in which not one reply came measured nothing, and before
    // every point was read once the files' head would be incomplete.
    const bool measured = FLink->Replies() != FRepliesAtTick && AllRead();
    FRepliesAtTick = FLink->Replies();
    FLink->Figures().FreqCount = 0; // the window shows it; here it would only grow
    if (measured) {
        const std::array<double, 4> temperature =
            FSampler->Temperature(FLink->Figures().FotoProcent);
        const std::array<double, 6> sequence = FSampler->Sequence();
        if (FHistoryWriter)
            FHistoryWriter->Add(HistoryLine(FConfig.Mqtt.Name, Now(), temperature, sequence));
        try {
            FArchive->Record(temperature, sequence);
            FArchiveHealth->Written(TArchiveHealth::TClock::now());
        } catch (const std::exception& error) {
            FArchiveHealth->Failed(QString::fromUtf8(error.what()), TArchiveHealth::TClock::now());
        }
    }
    FWrites->Tick();
    FService->Tick();
    FCounters->Advance(FStatistics.Total(), Now());
    FKeeper->Tick(TCounterKeeper::TClock::now());
    FDiagnostics->Tick(TDiagnostics::TClock::now(), FLink->Replies(), FLink->TimeOuts(),
                       FLink->BadReplies(), FLink->LastReply());
    const TOwnerCounts& counts = FKeeper->Written();
    const TBridgeConfig::TPellets& pellets = FConfig.Pellets;
    FNotices->Tick(TBurnerNotices::TClock::now(), Online(),
                   pellets.StoreLowKg > 0 && counts.StoreSet
                       ? std::optional<bool>(counts.StoreKg < pellets.StoreLowKg)
                       : std::nullopt,
                   pellets.CleanAfterKg > 0 && pellets.ScrewKgPerHour > 0
                       ? std::optional<bool>(counts.SinceCleaningKg >= pellets.CleanAfterKg)
                       : std::nullopt,
                   counts.StoreKg, counts.SinceCleaningKg);
    if (!FMqtt->IsConnected())
        return;
    PublishDiscovery();
    FStates->Tick(QDateTime::currentDateTime());
}

void TBridge::MqttConnected() {
    Log(QStringLiteral("MQTT: connected to %1:%2").arg(FConfig.Mqtt.Host).arg(FConfig.Mqtt.Port));
    // The broker may have lost everything: all of it again.
    FDiscovered = false;
    FStates->Forget();
    PublishAvailability();
    PublishDiscovery();
    FStates->Tick(QDateTime::currentDateTime());
}

void TBridge::PublishAvailability() {
    FMqtt->Publish(FBase + QStringLiteral("/availability"),
                   Online() ? QByteArray("online") : QByteArray("offline"), true, 1);
}

void TBridge::PublishDiscovery() {
    const TZuIO* version = FImage->Point(QStringLiteral("Version"));
    // The device's program version belongs in it: once that is read.
    if (!FRead.contains(version) || !FMqtt->IsConnected())
        return;
    if (FDiscovered && FDiscoveredWith == version->TextValue)
        return;
    for (const auto& [topic, payload] :
         DiscoveryMessages(FConfig, FTopics, FFigures, version->TextValue))
        FMqtt->Publish(topic, payload, true, 1);
    FDiscovered = true;
    FDiscoveredWith = version->TextValue;
}

void TBridge::MqttMessage(const QString& topic, const QByteArray& payload, bool retained) {
    const QString prefix = FBase + QStringLiteral("/set/");
    if (!topic.startsWith(prefix))
        return;
    const QString id = topic.mid(prefix.size());
    // An empty message is how a retained command is taken off the broker,
    // not a command of its own.
    if (id.isEmpty() || id.contains(u'/') || payload.isEmpty())
        return;
    if ((id == TServiceSession::kGrantButton || id == TServiceSession::kEndButton) &&
        FService->Enabled())
        PublishResult(id, FService->Press(id, payload, retained));
    else if (id == kCleanedButton && FConfig.Pellets.ScrewKgPerHour > 0)
        FCleaned->Press(payload, retained);
    else if (id == kStoreNumber && FConfig.Pellets.StoreMaxKg > 0)
        FStore->Command(payload, retained);
    else
        FWrites->Command(id, payload, retained);
}

void TBridge::Log(const QString& line) {
    std::fprintf(stderr, "glodrik-bridge: %s\n", line.toUtf8().constData());
    std::fflush(stderr);
}
