#pragma once

#include "mqttclient.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <optional>

// A loopback port the system has just handed out, free again once its
// socket closed; 0 when none.
quint16 FreePort();
// Whether something accepts connections on the loopback port.
bool Accepts(quint16 port);

// A mosquitto broker of its own for a test: on a free loopback port, with a
// password (no anonymous clients), no persistence and its log in a temporary
// folder. Runs as root or as a normal user alike.
class TMosquittoBroker {
public:
    TMosquittoBroker();
    ~TMosquittoBroker();
    TMosquittoBroker(const TMosquittoBroker&) = delete;
    TMosquittoBroker& operator=(const TMosquittoBroker&) = delete;

    // A second listener with TLS, on its own port, with a self-signed
    // certificate for these names (as in subjectAltName, the first one also
    // the common name). Call before Start().
    bool EnableTls(const QString& names = QStringLiteral("IP:127.0.0.1"));

    // Starts the broker and waits until its port takes connections.
    bool Start();
    // SIGTERM: the broker closes its connections in order.
    void Stop();
    // SIGKILL.
    void Kill();
    // SIGSTOP: the broker holds its connections open and answers nothing;
    // Resume() (SIGCONT) lets it go on.
    void Freeze();
    void Resume();
    // Stop() and Start() on the same port.
    bool Restart();
    bool IsRunning() const;

    QString Host() const { return QStringLiteral("127.0.0.1"); }
    quint16 Port() const { return m_port; }
    quint16 TlsPort() const { return m_tlsPort; }
    QString TlsCaFile() const;
    QString User() const { return QStringLiteral("glodrik"); }
    QString Password() const { return QStringLiteral("hemligt"); }
    QString PasswordFile() const;
    QString LogFile() const;
    QString Log() const;
    // Why Start() or EnableTls() failed.
    QString ErrorString() const { return m_error; }
    // User and system CPU time of the running broker process.
    double CpuSeconds() const;

    // Client settings for this broker with its user and password; the port is
    // chosen by the first Start().
    TMqttClient::TSettings ClientSettings(const QString& clientId = {}) const;

private:
    bool WriteConfig();
    bool WaitForPort(int timeoutMs);

    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    quint16 m_tlsPort = 0;
    QString m_error;
};

// A client that subscribes to a pattern and keeps every message it gets, to
// observe what others publish.
class TMqttProbe {
public:
    struct TReceived {
        QByteArray Payload;
        bool Retained = false;
    };
    using TPredicate = std::function<bool(const TReceived&)>;

    explicit TMqttProbe(const TMosquittoBroker& broker,
                        const QString& pattern = QStringLiteral("#"));
    TMqttProbe(const TMqttProbe&) = delete;
    TMqttProbe& operator=(const TMqttProbe&) = delete;

    // Connected and the subscription acknowledged.
    bool WaitReady(int timeoutMs = 10000);
    bool IsReady() const { return m_ready; }
    // True once a message on the topic, earlier or new, satisfies predicate.
    bool WaitFor(const QString& topic, const TPredicate& predicate, int timeoutMs = 10000);
    bool WaitForPayload(const QString& topic, const QByteArray& payload, int timeoutMs = 10000);
    bool WaitForAny(const QString& topic, int timeoutMs = 10000);

    QList<TReceived> Received(const QString& topic) const { return m_received.value(topic); }
    std::optional<TReceived> Last(const QString& topic) const;
    QStringList Topics() const { return m_received.keys(); }
    int Count() const { return m_count; }
    void Clear();

    TMqttClient& Client() { return m_client; }

private:
    bool Matches(const QString& topic, const TPredicate& predicate) const;

    TMqttClient m_client;
    QString m_pattern;
    QHash<QString, QList<TReceived>> m_received;
    int m_count = 0;
    bool m_ready = false;
};
