#pragma once

#include "bridgeconfig.h"
#include "discovery.h"
#include "servicegrant.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class TAuditLog;
class TBridgeLink;
class TControlSocket;
class TServicePort;
class TZuIO;

// A technician's session through the bridge: the service port (off unless
// [service] listen is given), the owner's grant (from the control socket,
// "glodrik-bridge --grant"), and the link handed over to the session while
// it lasts. Every session, refusal, grant and write that passes is audited.
// A session ends when the technician leaves, the grant ends or runs out, or
// the line is lost; the link then reads every point again and polls.
class TServiceSession : public QObject {
    Q_OBJECT

public:
    using TClock = std::function<QDateTime()>;
    using TLog = std::function<void(const QString& line)>;
    // A point's name and value as the audit tells them: "Önskad Temp 72".
    using TShow = std::function<QString(const TZuIO& point)>;

    TServiceSession(const TBridgeConfig& config, TBridgeLink& link, TAuditLog& audit, TClock clock,
                    TLog log, TShow show, QObject* parent = nullptr);
    ~TServiceSession() override;

    // Listens on the service port and the control socket when the
    // configuration asks for a service port; false (told on the log) when
    // the service port cannot listen.
    bool Start();
    // Once a second: a grant that ran out or was ended ends the session,
    // after a program update under way (at most kLongestOverrun after it).
    void Tick();
    // The bridge stops: a session ends, nothing told.
    void Stop();
    static constexpr qint64 kLongestOverrunSeconds = 10 * 60;
    void LineLost();

    // The control socket's command, answered ("grant <seconds> <user>").
    QString Command(const QString& command, const QString& peer);
    // Grants for `seconds` (0 ends the grant and a session); `by` names who.
    QString Grant(qint64 seconds, const QString& by);

    // Home Assistant's: the button "Tillåt service i 2 h", the button
    // "Avsluta service" and the sensor "Servicesession", on a bridge with
    // a service port.
    static inline const QString kGrantButton = QStringLiteral("service_tillat");
    static inline const QString kEndButton = QStringLiteral("service_avsluta");
    static inline const QString kSessionTopic = QStringLiteral("session");
    static QList<TFigureTopic> Topics();
    // "stängd"; "tillåten, 1 h 59 min kvar"; "<who>, 1 h 59 min kvar".
    QString SessionState() const;
    // A press of one of the buttons: a retained press, or a payload other
    // than PRESS, is refused. The result for "<id>/result".
    QByteArray Press(const QString& id, const QByteArray& payload, bool retained);

    bool Enabled() const { return bool(FPort); }
    bool InSession() const;
    // Who is connected; empty outside a session.
    QString Client() const;
    const TServiceGrant& GrantState() const { return FGrant; }

    // Called when the session or the grant changes (for the state topic).
    std::function<void()> OnChanged;

private:
    QString Admit() const;
    // Ends the session for `reason`, after a program update under way.
    void EndSession(const QString& reason);
    void Audit(const QString& line);
    void Changed();

    const TBridgeConfig& FConfig;
    TBridgeLink& FLink;
    TAuditLog& FAudit;
    TClock FClock;
    TLog FLog;
    TShow FShow;
    QString FBeforeWrite; // a relayed write's point before its reply
    TServiceGrant FGrant;
    bool FWaitingForUpdate = false; // the grant ended during a program update
    QDateTime FGrantEnded;          // when the grant ended during a session
    QString FEndReason;             // why the session ends once an update is over
    std::unique_ptr<TServicePort> FPort;
    std::unique_ptr<TControlSocket> FControl;
};
