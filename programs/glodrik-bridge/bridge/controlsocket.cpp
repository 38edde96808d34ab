/*
 * A local socket server that takes one command line per connection, answers with the handler's one
 * line and closes. Send is the client side, used from the command line. Listen must succeed before
 * Accept sees connections. The sender given to the handler is the peer process's account as the
 * kernel reports it through SO_PEERCRED, looked up in the user database.
 */
#include "controlsocket.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace {

// A command is short: a longer line is no command.
constexpr qint64 kLongestCommand = 256;

} // namespace

TControlSocket::TControlSocket(THandler handler, QObject* parent)
    : QObject(parent), FHandler(std::move(handler)), FServer(new QLocalServer(this)) {
    // The user and the group only: the folder's rights decide who that is.
    FServer->setSocketOptions(QLocalServer::UserAccessOption | QLocalServer::GroupAccessOption);
    connect(FServer, &QLocalServer::newConnection, this, &TControlSocket::Accept);
}

TControlSocket::~TControlSocket() = default;

QString TControlSocket::PathFor(const QString& bridgeName) {
    const QString folder = qEnvironmentVariableIsSet("GLODRIK_BRIDGE_CONTROL_DIR")
                               ? qEnvironmentVariable("GLODRIK_BRIDGE_CONTROL_DIR")
                               : QStringLiteral("/run/glodrik-bridge");
    return QDir(folder).filePath(bridgeName + QStringLiteral(".control"));
}

bool TControlSocket::Listen(const QString& path) {
    // Removes a socket file left at the path by a process that ended without closing it, which
    // would otherwise make listen fail.
    QLocalServer::removeServer(path);
    if (FServer->listen(path))
        return true;
    FError = FServer->errorString();
    return false;
}

void TControlSocket::Accept() {
    // Takes every pending connection, since one newConnection signal may stand for several.
    while (QLocalSocket* client = FServer->nextPendingConnection()) {
        // Each client socket is deleted once it disconnects, which disconnectFromServer below
        // brings about after the answer.
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        connect(client, &QLocalSocket::readyRead, client, [this, client] {
            // A line may arrive in pieces, so this waits for the newline. More than
            // kLongestCommand bytes without one is no command, and the connection is aborted
            // without an answer.
            if (!client->canReadLine()) {
                if (client->bytesAvailable() > kLongestCommand)
                    client->abort();
                return;
            }
            // Only the first line is taken: the connection ends after its answer, so anything sent
            // after it is never read.
            const QString command = QString::fromUtf8(client->readLine(kLongestCommand)).trimmed();
            client->write(FHandler(command, PeerAccount(client->socketDescriptor())).toUtf8() +
                          '\n');
            // disconnectFromServer lets the written answer leave before the socket closes.
            client->disconnectFromServer();
        });
    }
}

QString TControlSocket::PeerAccount(qintptr descriptor) {
    ucred peer{};
    socklen_t length = sizeof peer;
    // No credentials, from a negative descriptor or a failing getsockopt, gives an empty account.
    if (descriptor < 0 ||
        ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0)
        return {};
    passwd entry{};
    passwd* found = nullptr;
    // sysconf gives -1 when it has no suggested size; 16384 bytes are used then.
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size_t(suggested > 0 ? suggested : 16384));
    // When the lookup fails or finds no entry, the uid is named by its number.
    if (::getpwuid_r(peer.uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return QStringLiteral("uid %1").arg(peer.uid);
}

QString TControlSocket::Send(const QString& path, const QString& command, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs))
        return QStringLiteral("error the bridge cannot be reached at %1: %2")
            .arg(path, socket.errorString());
    socket.write(command.toUtf8() + '\n');
    socket.flush();
    // Keeps reading until a whole line has come, or until a wait of timeoutMs passes with nothing
    // new.
    while (!socket.canReadLine() && socket.waitForReadyRead(timeoutMs)) {
    }
    // An answer cut off before its newline counts as no answer.
    if (!socket.canReadLine())
        return QStringLiteral("error no answer from the bridge at %1").arg(path);
    return QString::fromUtf8(socket.readLine()).trimmed();
}
