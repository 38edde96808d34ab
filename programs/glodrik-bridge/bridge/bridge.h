#pragma once

#include "bridgeconfig.h"
#include "bridgelink.h"
#include "burnerstatistics.h"
#include "discovery.h"
#include "eventfeed.h"
#include "eventhistory.h"
#include "topictable.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <memory>

class TArchiveHealth;
class TAuditLog;
class TServiceSession;
class TCounterKeeper;
class TDiagnostics;
class THistoryWriter;
class TBurnerNotices;
class TNotifier;
class TOwnerCounters;
class TDayArchive;
class TLogSampler;
class TMqttClient;
class TProcessImage;
class TRemoteWrites;
class TStatePublisher;
class TStoreSetting;
class TCleaningButton;
class TZuIO;

// glodrik-bridge: the controller polled around the clock, every measured
// second recorded in the day's files, and everything published over MQTT
// for Home Assistant, with the remote writes the configuration allows.
class TBridge : public QObject {
    Q_OBJECT

public:
    explicit TBridge(TBridgeConfig config, QObject* parent = nullptr);
    ~TBridge() override;

    // False when the broker's settings cannot be used (a CA file that is no
    // certificate): a fault of the configuration, told on the log.
    bool Start();
    // A clean end: a write under way given up, "offline" published, the
    // broker left, the line closed.
    void Stop();

    const TBridgeLink& Link() const { return *FLink; }
    // State messages published since the start.
    quint64 StatesPublished() const;

private:
    void Tick();
    void LinkStateChanged(TBridgeLink::TState state);
    void Read(TZuIO& point);
    void MqttConnected();
    void MqttMessage(const QString& topic, const QByteArray& payload, bool retained);
    void PublishAvailability();
    void PublishDiscovery();
    bool Online() const;
    // Every point read since the line opened: the files' head is complete.
    bool AllRead() const;
    void AddFigures();
    void AddOwnerFigures();
    void AddDiagnostics();
    void AddHistory();
    void AddService();
    // "Aktuellt larm": the alarm topics lit, by caption; "inget".
    QString CurrentAlarms() const;
    void PublishEvent(const TEvent& event);
    // The result of a command on "<prefix>/<name>/set/<id>".
    void PublishResult(const QString& id, const QByteArray& json);
    // The file that says the service runs: left behind by a crash.
    QString RunningMark() const;
    // The wall clock; a test may set it to run from another time.
    QDateTime Now() const;
    void Log(const QString& line);

    TBridgeConfig FConfig;
    QString FBase;
    // The points and their list belong to it, and go after all that uses them.
    QObject FPointOwner;
    std::unique_ptr<TProcessImage> FImage;
    QList<TTopic> FTopics;
    QList<TFigureTopic> FFigures;
    TBridgeLink* FLink;
    std::unique_ptr<TLogSampler> FSampler;
    std::unique_ptr<TDayArchive> FArchive;
    std::unique_ptr<TArchiveHealth> FArchiveHealth;
    TEventHistory FHistory;
    TBurnerStatistics FStatistics;
    TEventFeed FFeed;
    std::unique_ptr<TOwnerCounters> FCounters;
    std::unique_ptr<TCounterKeeper> FKeeper;
    std::unique_ptr<TStoreSetting> FStore;
    std::unique_ptr<TCleaningButton> FCleaned;
    std::unique_ptr<TDiagnostics> FDiagnostics;
    std::unique_ptr<THistoryWriter> FHistoryWriter; // null without [history] url
    TNotifier* FNotifier;
    std::unique_ptr<TBurnerNotices> FNotices;
    qint64 FClockOffsetMs = 0;
    TMqttClient* FMqtt;
    std::unique_ptr<TStatePublisher> FStates;
    std::unique_ptr<TAuditLog> FAudit;
    std::unique_ptr<TServiceSession> FService;
    std::unique_ptr<TRemoteWrites> FWrites;
    QTimer FTick;
    QElapsedTimer FRunning;
    QSet<const TZuIO*> FRead;
    quint64 FRepliesAtTick = 0;
    bool FWasSilent = false;
    QString FDiscoveredWith; // the version the discovery was published with
    bool FDiscovered = false;
};
