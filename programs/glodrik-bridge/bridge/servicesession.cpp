/*
 * Connects the service port to the link, the audit log and the owner's grant. Start builds the
 * port with Admit as its gate, and hooks the port's begin, data and end callbacks to the link's
 * relay. Grants arrive through Command (the control socket) or Press (Home Assistant buttons), and
 * both go through Grant, which audits and may end a session. Tick ends a session whose grant is no
 * longer active, and EndSession defers that end while a program update runs, for up to
 * kLongestOverrunSeconds. FWaitingForUpdate, FGrantEnded and FEndReason carry that deferral from
 * tick to tick.
 */
#include "servicesession.h"

#include "auditlog.h"
#include "bridgelink.h"
#include "controlsocket.h"
#include "remotewrites.h"
#include "serviceport.h"

TServiceSession::TServiceSession(const TBridgeConfig& config, TBridgeLink& link, TAuditLog& audit,
                                 TClock clock, TLog log, TShow show, QObject* parent)
    : QObject(parent), FConfig(config), FLink(link), FAudit(audit), FClock(std::move(clock)),
      FLog(std::move(log)), FShow(std::move(show)) {}

TServiceSession::~TServiceSession() {
    // Ended here, before the unique_ptr destroys FPort, so the end is audited and OnEnd hands the
    // link back.
    if (InSession())
        FPort->End(QStringLiteral("the bridge stops"));
}

bool TServiceSession::Start() {
    const TBridgeConfig::TService& service = FConfig.Service;
    // With no listen address there is no port and no control socket: Enabled stays false and Start
    // still succeeds.
    if (service.Address.isEmpty())
        return true;
    // The port asks Admit about each connection that would become a session, and sends each audit
    // line through Audit, which marks refusals.
    FPort = std::make_unique<TServicePort>(
        service, [this] { return Admit(); }, [this](const QString& line) { Audit(line); });
    FPort->OnBegin = [this] {
        // While a session lasts, the line's bytes go to the technician through ToClient.
        FLink.BeginRelay([this](const QByteArray& bytes) { FPort->ToClient(bytes); });
        Changed();
    };
    FPort->OnData = [this](const QByteArray& bytes) {
        // When RelayToLine returns false, the session ends; the reason gives kMostRelayWaiting in
        // whole KiB (integer division by 1024).
        if (!FLink.RelayToLine(bytes))
            FPort->End(QStringLiteral("the technician sent more than the line takes (%1 KiB "
                                      "waiting)")
                           .arg(TBridgeLink::kMostRelayWaiting / 1024));
    };
    FPort->OnEnd = [this] {
        // Clears any deferred end, so a later session does not inherit its reason.
        FWaitingForUpdate = false;
        FEndReason.clear();
        FLink.EndRelay();
        Changed();
    };
    FLink.Update().OnBegun = [this] {
        Audit(QStringLiteral("program update begun through the service port (%1)")
                  .arg(FPort->Client()));
    };
    FLink.Update().OnEnded = [this](const QString& how) {
        Audit(QStringLiteral("program update ended: %1").arg(how));
    };
    // The point is kept as shown before the write. The audit then adds the last word of the value
    // shown after it, e.g. "Önskad Temp 72 -> 74".
    FLink.BeforeRelayedWrite = [this](const TZuIO& point) { FBeforeWrite = FShow(point); };
    FLink.OnRelayedWrite = [this](const TZuIO& point) {
        Audit(QStringLiteral("service write %1 -> %2 (%3)")
                  .arg(FBeforeWrite, FShow(point).section(u' ', -1), FPort->Client()));
    };
    if (!FPort->Listen()) {
        FLog(QStringLiteral("the service port %1:%2 cannot listen: %3")
                 .arg(service.Address)
                 .arg(service.Port)
                 .arg(FPort->Error()));
        // Without a port, Enabled is false, no control socket is made, and Command answers that
        // there is no service port.
        FPort.reset();
        return false;
    }
    FLog(QStringLiteral("service port on %1:%2%3, closed until the owner grants a session")
             .arg(service.Address)
             .arg(FPort->Port())
             .arg(service.Tls() ? QStringLiteral(" (TLS, client certificates)") : QString()));
    // Listening starts only once the port listens. If the control socket fails, Start still
    // succeeds and grants come only through Press.
    FControl = std::make_unique<TControlSocket>(
        [this](const QString& command, const QString& peer) { return Command(command, peer); });
    const QString path = TControlSocket::PathFor(FConfig.Mqtt.Name);
    if (!FControl->Listen(path))
        FLog(QStringLiteral("the control socket %1 cannot listen (%2): grants only from Home "
                            "Assistant")
                 .arg(path, FControl->Error()));
    return true;
}

QString TServiceSession::Admit() const {
    const QDateTime now = FClock();
    // Even an active grant refuses while the link is closed; an empty string admits.
    if (FGrant.Active(now)) {
        if (FLink.State() == TBridgeLink::TState::Closed)
            return QString::fromUtf8("tjänstens ledning till styrsystemet är inte öppen");
        return {};
    }
    // A grant that ran out has FUntil set and passed. One never given, or one ended with 0, leaves
    // FUntil invalid and gets the second reason.
    return FGrant.Expired(now) ? QString::fromUtf8("ägarens tillåtelse till service har gått ut")
                               : QString::fromUtf8("ägaren har inte gett tillåtelse till service");
}

bool TServiceSession::InSession() const {
    return FPort && FPort->InSession();
}

QString TServiceSession::Client() const {
    return FPort ? FPort->Client() : QString();
}

void TServiceSession::Audit(const QString& line) {
    // Refusals count against the audit's limit: anyone who reaches the port
    // can be refused without end, and must not push the record off the disk.
    FAudit.Append(line, !line.startsWith(QLatin1StringView("service refused")));
}

void TServiceSession::Changed() {
    if (OnChanged)
        OnChanged();
}

QString TServiceSession::Grant(qint64 seconds, const QString& by) {
    FGrant.Give(seconds, FClock());
    if (seconds == 0) {
        Audit(QStringLiteral("service grant ended by %1").arg(by));
        // Ended at once, unless a program update is under way (Tick).
        if (InSession())
            EndSession(QStringLiteral("the owner ended the grant"));
        Changed();
        return QStringLiteral("ended");
    }
    // The end in ISO form, e.g. 7200 s from 10:00:00 gives 12:00:00; the answer "ok <until>"
    // carries it back.
    const QString until = FGrant.Until().toString(Qt::ISODate);
    Audit(QStringLiteral("service granted until %1 by %2").arg(until, by));
    Changed();
    return QStringLiteral("ok ") + until;
}

QString TServiceSession::Command(const QString& command, const QString& peer) {
    const QStringList parts = command.split(u' ', Qt::SkipEmptyParts);
    // Only "grant <seconds> [name ...]" is understood; any words after the seconds become the
    // named user.
    if (parts.size() < 2 || parts[0] != u"grant")
        return QStringLiteral("error unknown command");
    if (!FPort)
        return QStringLiteral("error this bridge has no service port ([service] listen)");
    bool ok = false;
    // Plain seconds, not ParseDuration's units: "grant 7200 x" grants two hours, and "grant 2h" is
    // refused.
    const qint64 seconds = parts[1].toLongLong(&ok);
    if (!ok || seconds < 0 || seconds > TServiceGrant::kLongestSeconds)
        return QStringLiteral("error not a duration: %1").arg(parts[1]);
    // The account the system names; the name the command gives (a sudo
    // user's own) beside it when it differs.
    const QString named = parts.mid(2).join(u' ');
    // The peer's account wins, e.g. peer "admin" with name "tech" gives "admin (named tech)"; with
    // neither, "?".
    QString by = peer.isEmpty() ? named : peer;
    if (by.isEmpty())
        by = QStringLiteral("?");
    else if (!peer.isEmpty() && !named.isEmpty() && named != peer)
        by += QStringLiteral(" (named %1)").arg(named);
    return Grant(seconds, by);
}

void TServiceSession::Tick() {
    FLink.Update().Tick(TRelayedUpdate::TClock::now());
    // The update ticks first, so EndSession sees whether it still runs. A session with an active
    // grant goes on.
    if (!InSession() || FGrant.Active(FClock()))
        return;
    // A set FEndReason means an end was already deferred, and its first reason is kept across
    // ticks.
    EndSession(FEndReason.isEmpty() ? QStringLiteral("the grant ran out") : FEndReason);
}

void TServiceSession::EndSession(const QString& reason) {
    const QDateTime now = FClock();
    // A boot-loader transfer is never cut: the session ends after it, and
    // at the latest kLongestOverrunSeconds after the grant's end.
    if (FLink.Update().Running()) {
        // Only the first deferral is audited and timed; later calls on each tick only check the
        // overrun.
        if (!FWaitingForUpdate) {
            Audit(QStringLiteral("%1 during a program update: the session ends when it is over")
                      .arg(reason));
            FWaitingForUpdate = true;
            FGrantEnded = now;
            FEndReason = reason;
        }
        // E.g. a grant ending at 12:00 during an update keeps the session until 12:10 (600 s),
        // then ends it even mid-update.
        if (FGrantEnded.secsTo(now) < kLongestOverrunSeconds)
            return;
    }
    // Reached when no update runs or the overrun is spent.
    FWaitingForUpdate = false;
    FEndReason.clear();
    if (InSession())
        FPort->End(reason);
}

void TServiceSession::Stop() {
    // OnChanged is held aside while the port ends, so OnEnd's Changed tells no one during the
    // stop; it is restored after.
    const auto changed = std::exchange(OnChanged, nullptr);
    if (InSession())
        FPort->End(QStringLiteral("the bridge stops"));
    OnChanged = changed;
}

void TServiceSession::LineLost() {
    if (InSession())
        FPort->End(QStringLiteral("the line was lost"));
}

QList<TFigureTopic> TServiceSession::Topics() {
    // Two buttons and the session sensor; the sensor sets no Component.
    TFigureTopic grant{kGrantButton, QString::fromUtf8("Tillåt service i 2 h"), {}, {}, {}};
    grant.Component = QStringLiteral("button");
    TFigureTopic end{kEndButton, QString::fromUtf8("Avsluta service"), {}, {}, {}};
    end.Component = QStringLiteral("button");
    TFigureTopic session{kSessionTopic, QString::fromUtf8("Servicesession"), {}, {}, {}};
    return {grant, end, session};
}

QString TServiceSession::SessionState() const {
    const QDateTime now = FClock();
    if (!FGrant.Active(now))
        return InSession() ? Client() + QString::fromUtf8(", programuppdatering")
                           : QString::fromUtf8("stängd");
    // Rounded up: 61 s left shows "2 min kvar", and 7140 s shows "1 h 59 min kvar".
    const qint64 minutes = (now.secsTo(FGrant.Until()) + 59) / 60;
    const QString left =
        minutes >= 60 ? QStringLiteral("%1 h %2 min kvar").arg(minutes / 60).arg(minutes % 60)
                      : QStringLiteral("%1 min kvar").arg(minutes);
    return (InSession() ? Client() : QString::fromUtf8("tillåten")) + QStringLiteral(", ") + left;
}

QByteArray TServiceSession::Press(const QString& id, const QByteArray& payload, bool retained) {
    // Any press other than the grant button's, the end button's included, grants 0 seconds, which
    // ends the grant.
    const bool ok = !retained && payload == "PRESS";
    const QString reason = retained ? QStringLiteral("retained command")
                           : ok     ? QString()
                                    : QStringLiteral("not PRESS");
    if (ok)
        Grant(id == kGrantButton ? 2 * 3600 : 0, QStringLiteral("Home Assistant"));
    else
        Audit(QStringLiteral("set %1 \"%2\": refused (%3)")
                  .arg(id, QString::fromUtf8(payload.left(40)), reason));
    // The result carries the state after the grant, e.g. "tillåten, 2 h 0 min kvar" right after a
    // 7200 s grant.
    return CommandResult(ok, reason, SessionState());
}
