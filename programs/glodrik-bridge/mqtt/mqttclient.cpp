/*
 * Drives libmosquitto's MQTT 5 client inside the Qt event loop without a thread of its own: socket
 * notifiers call the library's read and write steps, a one-second timer its housekeeping, and
 * THostLookup resolves the host before each connection try. The library's callbacks only queue
 * events, and Dispatch later turns them into signals, so no slot runs inside a library call. A try
 * walks the looked-up addresses in order and then backs off, doubling from 1 s up to 60 s.
 * Subscriptions are remembered and sent again on every connect.
 */
#include "mqttclient.h"

#include <QPointer>
#include <QSocketNotifier>

#include <mosquitto.h>
#include <mqtt_protocol.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Cap of the doubling retry delay: 1, 2, 4, 8, 16, 32, then 60 s.
constexpr int kMaxRetryDelaySeconds = 60;
// A connection that ended sooner than this was no real success: the
// back-off goes on from where it was before it.
constexpr qint64 kStableConnectionMs = kMaxRetryDelaySeconds * 1000;
// Connections the broker closed this soon, one after the other, before the
// client says what is likely behind it.
constexpr int kShortConnectionsTold = 3;
constexpr int kMiscIntervalMs = 1000;
// The broker's own limit for the keep-alive.
constexpr int kMinKeepAliveSeconds = 5;
// A SUBACK's codes from here up turn a subscription down.
constexpr int kSubscriptionRefused = 0x80;
// The library's errors kept for a failed try.
constexpr qsizetype kLibraryErrorsKept = 4;

// libmosquitto is set up once for the program and cleaned up at its end.
struct TLibrary {
    TLibrary() { mosquitto_lib_init(); }
    ~TLibrary() { mosquitto_lib_cleanup(); }
};

void EnsureLibrary() {
    // A function-local static: set up on the first Start and cleaned up when the program ends.
    static const TLibrary library;
}

// The library's text for a result; MOSQ_ERR_ERRNO leaves the cause in errno.
// For the codes this version of the library has no text for ("Unknown
// error."), our own.
QString ResultText(int code, int error) {
    switch (code) {
    case MOSQ_ERR_ERRNO:
        return QString::fromLocal8Bit(std::strerror(error));
    case MOSQ_ERR_KEEPALIVE:
        return QStringLiteral("the broker did not answer within the keep-alive time");
    case MOSQ_ERR_LOOKUP:
        return QStringLiteral("the broker's name could not be looked up");
    case MOSQ_ERR_MALFORMED_PACKET:
        return QStringLiteral("the broker sent a malformed packet");
    case MOSQ_ERR_TIMEOUT:
        return QStringLiteral("timed out");
    case MOSQ_ERR_RETAIN_NOT_SUPPORTED:
        return QStringLiteral("the broker does not keep retained messages");
    case MOSQ_ERR_TOPIC_ALIAS_INVALID:
        return QStringLiteral("invalid topic alias");
    case MOSQ_ERR_ADMINISTRATIVE_ACTION:
        return QStringLiteral("disconnected by the broker's administrator");
    case MOSQ_ERR_ALREADY_EXISTS:
        return QStringLiteral("already exists");
    case MQTT_RC_SESSION_TAKEN_OVER:
        return QStringLiteral("another client connected with the same client id");
    default:
        // The broker's reason codes (MQTT 5) begin at 0x80.
        if (code >= 0x80)
            return QString::fromUtf8(mosquitto_reason_string(code));
        // Below 0x80 the code is the library's own error number.
        return QString::fromUtf8(mosquitto_strerror(code));
    }
}

} // namespace

// m_lookup is a child object, deleted along with the client.
TMqttClient::TMqttClient(QObject* parent) : QObject(parent), m_lookup(new THostLookup(this)) {
    connect(m_lookup, &THostLookup::Finished, this, &TMqttClient::LookedUp);
    m_miscTimer.setInterval(kMiscIntervalMs);
    m_miscTimer.setTimerType(Qt::CoarseTimer);
    connect(&m_miscTimer, &QTimer::timeout, this, [this] {
        if (!m_handle)
            return;
        // Keep-alive pings and timeouts are handled here, once a second while a socket is open.
        mosquitto_loop_misc(m_handle);
        AfterCall();
    });
    m_retryTimer.setSingleShot(true);
    m_retryTimer.setTimerType(Qt::CoarseTimer);
    connect(&m_retryTimer, &QTimer::timeout, this, &TMqttClient::TryConnect);
}

TMqttClient::~TMqttClient() {
    Stop();
}

bool TMqttClient::Start(const TSettings& settings) {
    // Starts from scratch: any old handle, lookup, timers and queued events go first.
    Stop();
    m_settings = settings;
    m_lookup->SetResolver(m_settings.Resolve);
    // The back-off starts at 1 s; m_delayBeforeConnect holds the delay that was due next when the
    // last connection succeeded.
    m_retryDelaySeconds = 1;
    m_delayBeforeConnect = 1;
    m_shortConnections = 0;
    m_contestTold = false;
    m_lastFailure.clear();
    EnsureLibrary();
    if (CreateHandle()) {
        TryConnect();
        return true;
    }
    // A handle created but not fully set up is destroyed, so m_handle is null after a failed
    // Start.
    if (m_handle) {
        mosquitto_destroy(m_handle);
        m_handle = nullptr;
    }
    // The failure ReportFailure queued is emitted as Error before Start returns false.
    Dispatch();
    return false;
}

void TMqttClient::Stop() {
    m_lookup->Cancel();
    m_addresses.clear();
    m_retryTimer.stop();
    m_miscTimer.stop();
    if (m_handle) {
        // DISCONNECT and one write pass are sent only while a socket is open, so the broker sees a
        // normal end and discards the will.
        if (mosquitto_socket(m_handle) >= 0 && mosquitto_disconnect(m_handle) == MOSQ_ERR_SUCCESS &&
            mosquitto_socket(m_handle) >= 0 && mosquitto_want_write(m_handle))
            mosquitto_loop_write(m_handle, 1);
        // Whatever the library still has to say goes nowhere.
        mosquitto_user_data_set(m_handle, nullptr);
        // User data is cleared first, so callbacks during the destroy find null and queue nothing.
        mosquitto_destroy(m_handle);
        m_handle = nullptr;
    }
    DropNotifiers();
    // Events still queued belong to the old connection and are discarded.
    m_events.clear();
    m_pendingSubscriptions.clear();
    m_live = false;
    m_connected = false;
}

bool TMqttClient::Publish(const QString& topic, const QByteArray& payload, bool retain, int qos) {
    // While not connected nothing is kept: the publish returns false.
    if (!m_handle || !m_connected)
        return false;
    const QByteArray name = topic.toUtf8();
    const bool sent = mosquitto_publish(m_handle, nullptr, name.constData(), int(payload.size()),
                                        payload.constData(), qos, retain) == MOSQ_ERR_SUCCESS;
    // Counts only messages the library accepted to send.
    if (sent)
        ++m_publishedCount;
    AfterCall();
    return sent;
}

void TMqttClient::Subscribe(const QString& pattern, int qos, bool retainAsPublished) {
    // A pattern given again replaces its earlier entry, so its qos or options change without a
    // second entry.
    const TSubscription subscription{pattern, qos, retainAsPublished};
    auto known = std::find_if(m_subscriptions.begin(), m_subscriptions.end(),
                              [&](const auto& entry) { return entry.Pattern == pattern; });
    if (known != m_subscriptions.end())
        *known = subscription;
    else
        m_subscriptions.append(subscription);
    // While not connected the entry is only remembered; the ConnAck handling sends every
    // remembered subscription.
    if (!m_handle || !m_connected)
        return;
    SendSubscription(subscription);
    AfterCall();
}

void TMqttClient::OnConnect(mosquitto*, void* self, int code) {
    if (auto* client = static_cast<TMqttClient*>(self))
        client->m_events.push_back({.Kind = TEvent::ConnAck, .Code = code});
}

void TMqttClient::OnDisconnect(mosquitto*, void* self, int code) {
    // errno is saved at once: ResultText needs it for MOSQ_ERR_ERRNO and later calls may change
    // it.
    const int error = errno;
    auto* client = static_cast<TMqttClient*>(self);
    if (!client)
        return;
    // Cleared at once so FollowSocket does not queue a second Lost for the same end.
    client->m_live = false;
    client->m_events.push_back(
        {.Kind = TEvent::Lost, .Code = code, .Text = ResultText(code, error)});
}

void TMqttClient::OnMessage(mosquitto*, void* self, const mosquitto_message* message) {
    auto* client = static_cast<TMqttClient*>(self);
    if (!client)
        return;
    client->m_events.push_back(
        {.Kind = TEvent::Received,
         .Text = QString::fromUtf8(message->topic),
         .Payload = QByteArray(static_cast<const char*>(message->payload), message->payloadlen),
         .Retained = message->retain});
}

// Only the first granted code is kept, as each SendSubscription asks for one pattern; no codes at
// all count as refused.
void TMqttClient::OnSubscribe(mosquitto*, void* self, int mid, int count, const int* granted) {
    if (auto* client = static_cast<TMqttClient*>(self))
        client->m_events.push_back({.Kind = TEvent::SubAck,
                                    .Code = count > 0 ? granted[0] : kSubscriptionRefused,
                                    .Mid = mid});
}

void TMqttClient::OnLog(mosquitto*, void* self, int level, const char* text) {
    auto* client = static_cast<TMqttClient*>(self);
    if (!client || level != MOSQ_LOG_ERR || !text)
        return;
    // "OpenSSL Error[0]: error:0A000086:SSL routines::certificate verify
    // failed": the TLS library's own words are what tell the cause.
    QString line = QString::fromUtf8(text);
    // For "OpenSSL Error[0]: error:0A000086:..." the text after "]: " is kept,
    // "error:0A000086:...".
    if (line.startsWith(QStringLiteral("OpenSSL Error[")))
        line = line.section(QStringLiteral("]: "), 1);
    // At most four distinct lines per try; TryConnect and a move to the next address clear them.
    if (client->m_libraryErrors.size() < kLibraryErrorsKept &&
        !client->m_libraryErrors.contains(line))
        client->m_libraryErrors.append(line);
}

bool TMqttClient::CreateHandle() {
    const QByteArray clientId = m_settings.ClientId.toUtf8();
    // An empty client id lets the library choose one; the session is clean.
    m_handle = mosquitto_new(clientId.isEmpty() ? nullptr : clientId.constData(), true, this);
    if (!m_handle) {
        ReportFailure(
            tr("Cannot create an MQTT client: %1").arg(ResultText(MOSQ_ERR_ERRNO, errno)));
        return false;
    }
    mosquitto_int_option(m_handle, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    mosquitto_connect_callback_set(m_handle, &TMqttClient::OnConnect);
    mosquitto_disconnect_callback_set(m_handle, &TMqttClient::OnDisconnect);
    mosquitto_message_callback_set(m_handle, &TMqttClient::OnMessage);
    mosquitto_subscribe_callback_set(m_handle, &TMqttClient::OnSubscribe);
    mosquitto_log_callback_set(m_handle, &TMqttClient::OnLog);

    if (!m_settings.Username.isEmpty()) {
        const QByteArray user = m_settings.Username.toUtf8();
        const QByteArray password = m_settings.Password.toUtf8();
        // A null Password sends no password, while an empty but non-null one sends an empty
        // password.
        mosquitto_username_pw_set(m_handle, user.constData(),
                                  m_settings.Password.isNull() ? nullptr : password.constData());
    }
    if (!m_settings.TlsCaFile.isEmpty()) {
        const QByteArray caFile = m_settings.TlsCaFile.toLocal8Bit();
        // Only a CA file is given: the client shows no certificate of its own.
        const int result =
            mosquitto_tls_set(m_handle, caFile.constData(), nullptr, nullptr, nullptr, nullptr);
        if (result != MOSQ_ERR_SUCCESS) {
            ReportFailure(tr("Cannot use the certificate authority %1: %2")
                              .arg(m_settings.TlsCaFile, ResultText(result, errno)));
            return false;
        }
        if (!CheckNameOverTls())
            return false;
    }
    if (!m_settings.WillTopic.isEmpty()) {
        const QByteArray topic = m_settings.WillTopic.toUtf8();
        // The will is sent at QoS 1.
        const int result =
            mosquitto_will_set(m_handle, topic.constData(), int(m_settings.WillPayload.size()),
                               m_settings.WillPayload.constData(), 1, m_settings.WillRetain);
        if (result != MOSQ_ERR_SUCCESS) {
            ReportFailure(tr("Cannot set the last will on %1: %2")
                              .arg(m_settings.WillTopic, ResultText(result, errno)));
            return false;
        }
    }
    return true;
}

bool TMqttClient::CheckNameOverTls() {
    // Given a numeric address the library checks the certificate against
    // it, and a name given as the host would be looked up inside the
    // library, on this thread. So the library is told to leave the name
    // alone, and OpenSSL checks it while it verifies the chain, in a context
    // of our own that the library fills in as usual (CA file, verify mode).
    if (THostLookup::IsNumeric(m_settings.Host))
        return true;
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    bool ready = context != nullptr;
    if (ready) {
        const QByteArray name = m_settings.Host.toUtf8();
        X509_VERIFY_PARAM* check = SSL_CTX_get0_param(context);
        // With this flag a certificate for "b*.lan" does not match "broker.lan", while "*.lan"
        // still does.
        X509_VERIFY_PARAM_set_hostflags(check, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        // Turning the library's insecure mode on stops only its own name check; the chain is still
        // verified, and the name is checked through the context's verify parameters.
        ready =
            X509_VERIFY_PARAM_set1_host(check, name.constData(), size_t(name.size())) == 1 &&
            mosquitto_void_option(m_handle, MOSQ_OPT_SSL_CTX, context) == MOSQ_ERR_SUCCESS &&
            mosquitto_int_option(m_handle, MOSQ_OPT_SSL_CTX_WITH_DEFAULTS, 1) == MOSQ_ERR_SUCCESS &&
            mosquitto_tls_insecure_set(m_handle, true) == MOSQ_ERR_SUCCESS;
        // The library holds its own reference.
        SSL_CTX_free(context);
    }
    if (!ready)
        ReportFailure(tr("Cannot check the broker's certificate against %1").arg(m_settings.Host));
    return ready;
}

void TMqttClient::TryConnect() {
    if (!m_handle)
        return;
    // A new try opens a new socket.
    DropNotifiers();
    m_live = false;
    m_connected = false;
    m_attemptReported = false;
    m_libraryErrors.clear();
    // Numbers the try so that a queued move to the next address left from an earlier try is
    // ignored.
    ++m_connectAttempts;
    m_addresses.clear();
    m_lookup->Lookup(m_settings.Host);
}

void TMqttClient::LookedUp(const THostLookup::TResult& result) {
    if (!m_handle)
        return;
    // A failed lookup goes straight to the back-off without any address tried.
    if (result.Addresses.isEmpty()) {
        ReportFailure(tr("Cannot connect to %1:%2: %3: %4")
                          .arg(m_settings.Host)
                          .arg(m_settings.Port)
                          .arg(ResultText(MOSQ_ERR_LOOKUP, 0), result.Error));
        ScheduleRetry();
        Dispatch();
        return;
    }
    m_addresses = result.Addresses;
    m_addressIndex = 0;
    ConnectToAddress();
}

void TMqttClient::ConnectToAddress() {
    DropNotifiers();
    m_live = false;
    const QByteArray address = m_addresses.value(m_addressIndex).toLatin1();
    // The keep-alive is raised to at least 5 s: 0 or 3 given becomes 5.
    const int result =
        mosquitto_connect_async(m_handle, address.constData(), m_settings.Port,
                                std::max(m_settings.KeepAliveSeconds, kMinKeepAliveSeconds));
    const int error = errno;
    // m_live marks a socket opened for this try; the connection counts only after the ConnAck.
    if (result == MOSQ_ERR_SUCCESS)
        m_live = true;
    else
        NextAddressOrRetry(ResultText(result, error));
    AfterCall();
}

void TMqttClient::NextAddressOrRetry(const QString& reason) {
    // With three addresses a failure on the first or second moves to the next; only the third's
    // failure is reported and retried later.
    if (m_addressIndex + 1 < m_addresses.size()) {
        ++m_addressIndex;
        m_libraryErrors.clear();
        // Through the event loop: this may run inside the library's call.
        QMetaObject::invokeMethod(
            this,
            [this, attempt = m_connectAttempts] {
                if (m_handle && attempt == m_connectAttempts && !m_addresses.isEmpty())
                    ConnectToAddress();
            },
            Qt::QueuedConnection);
        return;
    }
    ReportFailure(tr("Cannot connect to %1:%2: %3")
                      .arg(m_settings.Host)
                      .arg(m_settings.Port)
                      .arg(WithLibraryErrors(reason)));
    ScheduleRetry();
}

QString TMqttClient::WithLibraryErrors(const QString& result) const {
    // A TLS handshake that failed ends with no more than "A TLS error
    // occurred" or "The connection was lost": the TLS library's words say
    // why (a broker's certificate no authority of the CA file vouches for).
    if (m_libraryErrors.isEmpty())
        return result;
    return QStringLiteral("TLS: ") + m_libraryErrors.join(QStringLiteral("; "));
}

void TMqttClient::ConnectionEnded(int code) {
    const bool takenOver = code == MQTT_RC_SESSION_TAKEN_OVER;
    // A connection that lasted at least 60 s resets the count of short connections; a shorter one
    // or a takeover keeps the back-off climbing.
    if (!takenOver && m_connectedFor.elapsed() >= kStableConnectionMs) {
        m_shortConnections = 0;
        m_contestTold = false;
        return;
    }
    // Two clients with one client id take the connection from each other
    // as soon as they connect: each waits longer every time instead.
    m_retryDelaySeconds = m_delayBeforeConnect;
    ++m_shortConnections;
    // Told once per run of short connections: at once for a takeover, otherwise at the third short
    // connection in a row.
    if (m_contestTold || (!takenOver && m_shortConnections < kShortConnectionsTold))
        return;
    m_contestTold = true;
    const QString clientId = m_settings.ClientId;
    const QString waits =
        tr("connecting again less and less often, up to every %1 s").arg(kMaxRetryDelaySeconds);
    m_events.push_back(
        {.Kind = TEvent::Failure,
         .Text = takenOver
                     ? tr("Another client took the connection over: another bridge or "
                          "instance uses the same name (client id %1); %2")
                           .arg(clientId, waits)
                     : tr("The broker closed the connection soon after accepting it, %1 times "
                          "in a row: likely another bridge or instance uses the same name "
                          "(client id %2) and takes the connection over; %3")
                           .arg(m_shortConnections)
                           .arg(clientId, waits)});
}

void TMqttClient::ScheduleRetry() {
    // Waits the current delay, then doubles it for next time up to the cap: 32 gives 60, and 60
    // stays 60.
    m_retryTimer.start(m_retryDelaySeconds * 1000);
    m_retryDelaySeconds = std::min(m_retryDelaySeconds * 2, kMaxRetryDelaySeconds);
}

void TMqttClient::SendSubscription(const TSubscription& subscription) {
    const QByteArray text = subscription.Pattern.toUtf8();
    int mid = 0;
    const int options = subscription.RetainAsPublished ? MQTT_SUB_OPT_RETAIN_AS_PUBLISHED : 0;
    if (mosquitto_subscribe_v5(m_handle, &mid, text.constData(), subscription.Qos, options,
                               nullptr) == MOSQ_ERR_SUCCESS)
        m_pendingSubscriptions.insert(mid, subscription.Pattern);
    else
        ReportFailure(tr("Cannot subscribe to %1").arg(subscription.Pattern));
}

void TMqttClient::ReportFailure(const QString& text) {
    // A failure repeated is told once; a successful connect clears m_lastFailure so it can be told
    // again.
    if (text == m_lastFailure)
        return;
    m_lastFailure = text;
    m_events.push_back({.Kind = TEvent::Failure, .Text = text});
}

void TMqttClient::AfterCall() {
    FollowSocket();
    Dispatch();
}

void TMqttClient::FollowSocket() {
    const int socket = m_handle ? mosquitto_socket(m_handle) : -1;
    // The library may open a new socket on each try; the notifiers follow the descriptor it
    // reports.
    if (socket != m_notifiedSocket) {
        DropNotifiers();
        if (socket >= 0) {
            m_notifiedSocket = socket;
            m_readNotifier = new QSocketNotifier(socket, QSocketNotifier::Read, this);
            connect(m_readNotifier, &QSocketNotifier::activated, this, [this] {
                if (!m_handle)
                    return;
                mosquitto_loop_read(m_handle, 1);
                AfterCall();
            });
            m_writeNotifier = new QSocketNotifier(socket, QSocketNotifier::Write, this);
            connect(m_writeNotifier, &QSocketNotifier::activated, this, [this] {
                if (!m_handle)
                    return;
                mosquitto_loop_write(m_handle, 1);
                AfterCall();
            });
        }
    }
    // The library closed the socket without saying so.
    if (socket < 0 && m_live) {
        m_live = false;
        m_events.push_back({.Kind = TEvent::Lost,
                            .Code = MOSQ_ERR_CONN_LOST,
                            .Text = ResultText(MOSQ_ERR_CONN_LOST, 0)});
    }
    // The write notifier is enabled only while the library has data to write, so a writable socket
    // does not wake the loop over and over.
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(mosquitto_want_write(m_handle));
    // The misc timer runs only while a socket exists.
    if (socket < 0)
        m_miscTimer.stop();
    else if (!m_miscTimer.isActive())
        m_miscTimer.start();
}

void TMqttClient::DropNotifiers() {
    // They may be in the middle of their own signal: let them go later.
    for (QSocketNotifier* notifier : {m_readNotifier, m_writeNotifier}) {
        if (notifier) {
            notifier->setEnabled(false);
            notifier->deleteLater();
        }
    }
    m_readNotifier = nullptr;
    m_writeNotifier = nullptr;
    m_notifiedSocket = -1;
}

void TMqttClient::Dispatch() {
    // A slot calling back into the client leaves the rest to the outer loop.
    if (m_dispatching)
        return;
    // A slot may delete the client; the QPointer notices and the loop stops touching members.
    const QPointer<TMqttClient> alive(this);
    m_dispatching = true;
    while (!m_events.empty()) {
        // Taken off the queue before Handle, which may push new events onto it.
        const TEvent event = std::move(m_events.front());
        m_events.pop_front();
        Handle(event);
        if (!alive)
            return;
    }
    m_dispatching = false;
}

void TMqttClient::Handle(const TEvent& event) {
    switch (event.Kind) {
    case TEvent::ConnAck:
        if (event.Code != 0) {
            // Marked so the Lost that follows a refused ConnAck backs off rather than trying the
            // next address.
            m_attemptReported = true;
            ReportFailure(tr("The broker refused the connection: %1")
                              .arg(QString::fromUtf8(mosquitto_reason_string(event.Code))));
            return;
        }
        m_connected = true;
        m_libraryErrors.clear();
        // Saves the delay that was due next, for ConnectionEnded to restore if this connection
        // proves short.
        m_delayBeforeConnect = m_retryDelaySeconds;
        m_retryDelaySeconds = 1;
        m_connectedFor.start();
        m_lastFailure.clear();
        ++m_connectCount;
        // Message ids from an earlier connection mean nothing now; every remembered subscription
        // is sent anew.
        m_pendingSubscriptions.clear();
        for (const TSubscription& subscription : std::as_const(m_subscriptions))
            SendSubscription(subscription);
        // The subscriptions queued writes; this enables the write notifier so they go out.
        FollowSocket();
        emit Connected();
        return;
    case TEvent::Lost: {
        const bool wasConnected = m_connected;
        m_connected = false;
        m_pendingSubscriptions.clear();
        if (!m_handle)
            return;
        // Only a connection that had its ConnAck counts as lost and tells Disconnected.
        if (wasConnected) {
            ConnectionEnded(event.Code);
            ScheduleRetry();
            emit Disconnected(event.Text);
        } else if (!m_attemptReported) {
            // Lost before the ConnAck: this address failed, so the next one is tried.
            NextAddressOrRetry(event.Text);
        } else {
            ScheduleRetry();
        }
        return;
    }
    case TEvent::Received:
        emit Message(event.Text, event.Payload, event.Retained);
        return;
    case TEvent::SubAck: {
        // A SubAck for an unknown message id gives an empty pattern: a refusal is still told, a
        // grant is dropped.
        const QString pattern = m_pendingSubscriptions.take(event.Mid);
        if (event.Code >= kSubscriptionRefused)
            emit Error(tr("The broker refused the subscription to %1").arg(pattern));
        else if (!pattern.isEmpty())
            emit Subscribed(pattern);
        return;
    }
    case TEvent::Failure:
        emit Error(event.Text);
        return;
    }
}
