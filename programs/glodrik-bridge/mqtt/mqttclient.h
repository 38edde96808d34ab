#pragma once

#include "hostlookup.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>

class QSocketNotifier;
struct mosquitto;
struct mosquitto_message;

// An MQTT 5 client on libmosquitto, run entirely on the thread of its
// Qt event loop: socket notifiers feed the library's reads and writes, a
// coarse one-second timer its keep-alive. It connects without blocking and
// keeps reconnecting, waiting 1, 2, 4 ... up to 60 seconds between tries.
// The broker's name is looked up on a thread of its own (a resolver that
// does not answer holds nothing else), and each of its addresses is tried
// in turn; with TLS the certificate is still checked against the name.
// A connection that ends soon after it was accepted (another client with
// the same client id takes it over) does not start the waits anew, so two
// such clients never take it from each other faster than once a minute.
//
// Nothing is queued while disconnected: Publish() then returns false and the
// owner republishes what it needs on Connected(). Subscriptions are kept and
// sent again after every connect.
//
// The signals are emitted after the library call that produced them has
// returned, so a slot may publish, stop or even delete the client.
class TMqttClient : public QObject {
    Q_OBJECT
public:
    struct TSettings {
        QString Host;
        int Port = 1883;
        QString Username;
        QString Password;
        // The certificate authority to check the broker with; empty: no TLS.
        QString TlsCaFile;
        // Empty: the library makes up a random one.
        QString ClientId;
        // Sent by the broker if the connection breaks without a DISCONNECT.
        QString WillTopic;
        QByteArray WillPayload;
        bool WillRetain = true;
        int KeepAliveSeconds = 30;
        // How the broker's name is looked up; empty: the system's resolver.
        THostLookup::TResolver Resolve = {};
    };

    explicit TMqttClient(QObject* parent = nullptr);
    ~TMqttClient() override;

    // (Re)starts with these settings; the first try is made at once.
    // False when the settings cannot be used at all (the CA file is no
    // certificate, the will is refused): Error() has told why, and no try
    // follows.
    bool Start(const TSettings& settings);
    // Disconnects cleanly (the broker keeps the will to itself) and stops
    // reconnecting. No Disconnected() follows.
    void Stop();

    bool IsConnected() const { return m_connected; }
    // False while not connected: nothing is kept for later.
    bool Publish(const QString& topic, const QByteArray& payload, bool retain, int qos = 0);
    // With retainAsPublished a message comes with the retain flag it was
    // published with, also while connected (MQTT 5); otherwise the flag
    // says only whether it was kept from before the subscription.
    void Subscribe(const QString& pattern, int qos = 1, bool retainAsPublished = false);

    // Messages handed to the library, successful connects (CONNACK accepted)
    // and tries to connect, since construction.
    quint64 PublishedCount() const { return m_publishedCount; }
    int ConnectCount() const { return m_connectCount; }
    int ConnectAttempts() const { return m_connectAttempts; }
    // Seconds until the next try after a failure.
    int RetryDelaySeconds() const { return m_retryDelaySeconds; }

signals:
    void Connected();
    // A connection that had been accepted has ended.
    void Disconnected(const QString& reason);
    void Message(const QString& topic, const QByteArray& payload, bool retained);
    // The broker acknowledged a subscription.
    void Subscribed(const QString& pattern);
    // A try to connect failed or the broker refused the client (the same text
    // is reported once until a connect succeeds), or refused a subscription.
    void Error(const QString& text);

private:
    // What the library's callbacks report, handled once the call returns.
    struct TEvent {
        enum TKind { ConnAck, Lost, Received, SubAck, Failure } Kind;
        // The CONNACK's code, the SUBACK's granted QoS.
        int Code = 0;
        int Mid = 0;
        QString Text = {};
        QByteArray Payload = {};
        bool Retained = false;
    };

    static void OnConnect(mosquitto* handle, void* self, int code);
    static void OnDisconnect(mosquitto* handle, void* self, int code);
    static void OnMessage(mosquitto* handle, void* self, const mosquitto_message* message);
    static void OnSubscribe(mosquitto* handle, void* self, int mid, int count, const int* granted);
    static void OnLog(mosquitto* handle, void* self, int level, const char* text);

    bool CreateHandle();
    // With TLS to a broker given by name: OpenSSL checks the certificate
    // against the name, as the library is handed the address only.
    bool CheckNameOverTls();
    void TryConnect();
    void LookedUp(const THostLookup::TResult& result);
    void ConnectToAddress();
    // A try that failed before the broker answered: the next address, or a
    // later try when none is left.
    void NextAddressOrRetry(const QString& reason);
    // A connection that had been accepted ended with this code.
    void ConnectionEnded(int code);
    void ScheduleRetry();
    // A failure's text, with what the library logged as errors meanwhile.
    QString WithLibraryErrors(const QString& result) const;
    struct TSubscription {
        QString Pattern;
        int Qos = 1;
        bool RetainAsPublished = false;
    };
    void SendSubscription(const TSubscription& subscription);
    // Queues Error(text) unless the same text was the last one reported.
    void ReportFailure(const QString& text);
    // After every library call: follow its socket and hand on its events.
    void AfterCall();
    void FollowSocket();
    void DropNotifiers();
    void Dispatch();
    void Handle(const TEvent& event);

    TSettings m_settings;
    mosquitto* m_handle = nullptr;
    QSocketNotifier* m_readNotifier = nullptr;
    QSocketNotifier* m_writeNotifier = nullptr;
    int m_notifiedSocket = -1;
    QTimer m_miscTimer;
    QTimer m_retryTimer;
    THostLookup* m_lookup;
    QStringList m_addresses;
    qsizetype m_addressIndex = 0;
    std::deque<TEvent> m_events;
    QList<TSubscription> m_subscriptions;
    QHash<int, QString> m_pendingSubscriptions;
    // A socket is open (connecting or connected) and has not been reported lost.
    bool m_live = false;
    bool m_connected = false;
    bool m_attemptReported = false;
    bool m_dispatching = false;
    QString m_lastFailure;
    // What the library logged as errors since the try to connect began: the
    // TLS library's reasons (a certificate not trusted ...) come only there.
    QStringList m_libraryErrors;
    int m_retryDelaySeconds = 1;
    int m_delayBeforeConnect = 1;
    QElapsedTimer m_connectedFor;
    // Connections that ended soon after they were accepted, one after the other.
    int m_shortConnections = 0;
    bool m_contestTold = false;
    quint64 m_publishedCount = 0;
    int m_connectCount = 0;
    int m_connectAttempts = 0;
};
