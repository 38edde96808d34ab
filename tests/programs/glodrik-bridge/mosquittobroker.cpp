#include "mosquittobroker.h"

#include "processcpu.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTest>
#include <QThread>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString kMosquitto = QStringLiteral("/usr/sbin/mosquitto");
const QString kMosquittoPasswd = QStringLiteral("mosquitto_passwd");
constexpr int kStartTimeoutMs = 10000;

sockaddr_in Loopback(quint16 port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

} // namespace

quint16 FreePort() {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (socket < 0)
        return 0;
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    quint16 port = 0;
    if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(socket);
    return port;
}

bool Accepts(quint16 port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (socket < 0)
        return false;
    const sockaddr_in address = Loopback(port);
    const bool accepted =
        ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(socket);
    return accepted;
}

namespace {

// Runs a tool to its end; its output on failure.
bool RunTool(const QString& program, const QStringList& arguments, QString* output) {
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(program, arguments);
    const bool done = tool.waitForFinished(30000) && tool.exitStatus() == QProcess::NormalExit &&
                      tool.exitCode() == 0;
    if (!done)
        *output = program + QStringLiteral(": ") + tool.errorString() + QLatin1Char(' ') +
                  QString::fromLocal8Bit(tool.readAll());
    return done;
}

} // namespace

TMosquittoBroker::TMosquittoBroker() {
    m_process.setProgram(kMosquitto);
    m_process.setArguments(
        {QStringLiteral("-c"), m_dir.filePath(QStringLiteral("mosquitto.conf"))});
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardOutputFile(m_dir.filePath(QStringLiteral("output.log")),
                                    QIODevice::Append);
}

TMosquittoBroker::~TMosquittoBroker() {
    Stop();
}

QString TMosquittoBroker::TlsCaFile() const {
    return m_dir.filePath(QStringLiteral("cert.pem"));
}

QString TMosquittoBroker::PasswordFile() const {
    return m_dir.filePath(QStringLiteral("passwd"));
}

QString TMosquittoBroker::LogFile() const {
    return m_dir.filePath(QStringLiteral("mosquitto.log"));
}

QString TMosquittoBroker::Log() const {
    QFile file(LogFile());
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

bool TMosquittoBroker::EnableTls(const QString& names) {
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    // One certificate is both the broker's and the authority the client trusts.
    if (!RunTool(QStringLiteral("openssl"),
                 {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                  QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                  QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                  QStringLiteral("-keyout"), m_dir.filePath(QStringLiteral("key.pem")),
                  QStringLiteral("-out"), TlsCaFile(), QStringLiteral("-days"), QStringLiteral("2"),
                  QStringLiteral("-subj"), QStringLiteral("/CN=") + names.section(u':', 1, 1),
                  QStringLiteral("-addext"), QStringLiteral("subjectAltName=") + names},
                 &m_error))
        return false;
    m_tlsPort = FreePort();
    return m_tlsPort != 0;
}

bool TMosquittoBroker::WriteConfig() {
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    while (m_port == 0 || m_port == m_tlsPort)
        if ((m_port = FreePort()) == 0)
            break;
    if (m_port == 0) {
        m_error = QStringLiteral("no free port");
        return false;
    }
    if (!QFile::exists(PasswordFile()) &&
        !RunTool(kMosquittoPasswd,
                 {QStringLiteral("-b"), QStringLiteral("-c"), PasswordFile(), User(), Password()},
                 &m_error))
        return false;

    QString config = QStringLiteral("listener %1 127.0.0.1\n").arg(m_port);
    if (m_tlsPort != 0)
        config += QStringLiteral("listener %1 127.0.0.1\ncafile %2\ncertfile %2\nkeyfile %3\n")
                      .arg(m_tlsPort)
                      .arg(TlsCaFile(), m_dir.filePath(QStringLiteral("key.pem")));
    config += QStringLiteral("allow_anonymous false\n"
                             "password_file %1\n"
                             "persistence false\n"
                             // As root it would switch to the user mosquitto, who cannot
                             // read this folder; as anyone else it stays who it is.
                             "user root\n"
                             "log_dest file %2\n"
                             "log_type error\nlog_type warning\nlog_type notice\n"
                             "log_type information\n"
                             "connection_messages true\n")
                  .arg(PasswordFile(), LogFile());
    QFile file(m_dir.filePath(QStringLiteral("mosquitto.conf")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(config.toLocal8Bit()) < 0) {
        m_error = file.errorString();
        return false;
    }
    return true;
}

bool TMosquittoBroker::WaitForPort(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (m_process.state() != QProcess::Running)
            return false;
        if (Accepts(m_port) && (m_tlsPort == 0 || Accepts(m_tlsPort)))
            return true;
        QThread::msleep(20);
    }
    return false;
}

bool TMosquittoBroker::Start() {
    if (IsRunning())
        return true;
    m_error.clear();
    if (!WriteConfig())
        return false;
    m_process.start();
    if (!m_process.waitForStarted(kStartTimeoutMs)) {
        m_error = m_process.errorString();
        return false;
    }
    if (!WaitForPort(kStartTimeoutMs)) {
        Kill();
        m_error = QStringLiteral("mosquitto did not open port %1: %2").arg(m_port).arg(Log());
        return false;
    }
    return true;
}

void TMosquittoBroker::Stop() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(10000))
        Kill();
}

void TMosquittoBroker::Kill() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(10000);
}

bool TMosquittoBroker::Restart() {
    Stop();
    return Start();
}

void TMosquittoBroker::Freeze() {
    if (IsRunning())
        ::kill(pid_t(m_process.processId()), SIGSTOP);
}

void TMosquittoBroker::Resume() {
    if (IsRunning())
        ::kill(pid_t(m_process.processId()), SIGCONT);
}

bool TMosquittoBroker::IsRunning() const {
    return m_process.state() == QProcess::Running;
}

double TMosquittoBroker::CpuSeconds() const {
    return IsRunning() ? ProcessCpuSeconds(m_process.processId()) : 0;
}

TMqttClient::TSettings TMosquittoBroker::ClientSettings(const QString& clientId) const {
    TMqttClient::TSettings settings;
    settings.Host = Host();
    settings.Port = m_port;
    settings.Username = User();
    settings.Password = Password();
    settings.ClientId = clientId;
    return settings;
}

TMqttProbe::TMqttProbe(const TMosquittoBroker& broker, const QString& pattern)
    : m_pattern(pattern) {
    QObject::connect(&m_client, &TMqttClient::Subscribed, &m_client, [this](const QString& acked) {
        if (acked == m_pattern)
            m_ready = true;
    });
    QObject::connect(&m_client, &TMqttClient::Disconnected, &m_client, [this] { m_ready = false; });
    QObject::connect(&m_client, &TMqttClient::Message, &m_client,
                     [this](const QString& topic, const QByteArray& payload, bool retained) {
                         m_received[topic].append({payload, retained});
                         ++m_count;
                     });
    m_client.Subscribe(pattern);
    m_client.Start(broker.ClientSettings());
}

bool TMqttProbe::WaitReady(int timeoutMs) {
    return QTest::qWaitFor([this] { return m_ready; }, timeoutMs);
}

bool TMqttProbe::Matches(const QString& topic, const TPredicate& predicate) const {
    const auto found = m_received.constFind(topic);
    return found != m_received.cend() && std::any_of(found->cbegin(), found->cend(), predicate);
}

bool TMqttProbe::WaitFor(const QString& topic, const TPredicate& predicate, int timeoutMs) {
    return QTest::qWaitFor([&] { return Matches(topic, predicate); }, timeoutMs);
}

bool TMqttProbe::WaitForPayload(const QString& topic, const QByteArray& payload, int timeoutMs) {
    return WaitFor(
        topic, [&](const TReceived& received) { return received.Payload == payload; }, timeoutMs);
}

bool TMqttProbe::WaitForAny(const QString& topic, int timeoutMs) {
    return WaitFor(
        topic, [](const TReceived&) { return true; }, timeoutMs);
}

std::optional<TMqttProbe::TReceived> TMqttProbe::Last(const QString& topic) const {
    const auto found = m_received.constFind(topic);
    if (found == m_received.cend() || found->isEmpty())
        return std::nullopt;
    return found->last();
}

void TMqttProbe::Clear() {
    m_received.clear();
    m_count = 0;
}
