#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;

// The bridge's control socket, for commands of the machine's own users:
// a local socket that only the service's user and group may open (the
// folder it is in is theirs too). A command is one line of text; its
// answer is one line, and the connection then ends. Who sent it is the
// account the system names for the other end of the socket, not what the
// command says.
//
//   grant <seconds> <user>   ->  "ok <until, ISO 8601>" | "ended" | "error <why>"
class TControlSocket : public QObject {
    Q_OBJECT

public:
    // `peer`: the sender's account ("anna", or "uid 1001" without a name).
    using THandler = std::function<QString(const QString& command, const QString& peer)>;

    explicit TControlSocket(THandler handler, QObject* parent = nullptr);
    ~TControlSocket() override;

    // Listens at `path` (a stale socket left there is removed); false with
    // Error() when it cannot.
    bool Listen(const QString& path);
    QString Error() const { return FError; }

    // Where a bridge of this name listens: $GLODRIK_BRIDGE_CONTROL_DIR, or
    // /run/glodrik-bridge (the service's runtime folder), and the name.
    static QString PathFor(const QString& bridgeName);

    // Sends `command` to the bridge at `path` and returns its answer; an
    // answer starting "error" when it cannot be reached. Waits at most
    // `timeoutMs`: for the command line, not for the bridge itself.
    static QString Send(const QString& path, const QString& command, int timeoutMs = 5000);

    // The account of the process at the other end of a local socket;
    // empty when the system does not tell.
    static QString PeerAccount(qintptr descriptor);

private:
    void Accept();

    THandler FHandler;
    QLocalServer* FServer;
    QString FError;
};
