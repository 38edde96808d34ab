#include "remotewrites.h"

#include "bridgeconfig.h"
#include "parameterkeys.h"
#include "tzuio.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>

#include <cstdint>

bool PlainNumber(const QByteArray& payload) {
    // Anchored to the whole text: "$" alone would let a final line feed through.
    static const QRegularExpression number(
        QRegularExpression::anchoredPattern(QStringLiteral("-?[0-9]{1,9}(\\.[0-9]{1,9})?")));
    return number.match(QString::fromLatin1(payload)).hasMatch();
}

QByteArray CommandResult(bool ok, const QString& reason, const QJsonValue& value) {
    const QJsonObject result{{QStringLiteral("ok"), ok},
                             {QStringLiteral("reason"), reason},
                             {QStringLiteral("value"), value}};
    return QJsonDocument(result).toJson(QJsonDocument::Compact);
}

namespace {

QString Shown(const TZuIO& point, int raw) {
    QString text = point.ShownText(raw);
    return text.replace(QLocale().decimalPoint(), QStringLiteral("."));
}

QString Bounds(const TWriteBound& bound) {
    return QStringLiteral("%1..%2").arg(bound.Min).arg(bound.Max);
}

} // namespace

TRemoteWrites::TRemoteWrites(const TBridgeConfig& config, const QList<TTopic>& topics,
                             TResult result, TAudit audit, TClock clock)
    : FConfig(config), FResult(std::move(result)), FAudit(std::move(audit)),
      FClock(std::move(clock)) {
    for (const TTopic& topic : topics)
        FTopics.insert(topic.Id, topic);
    if (!FClock)
        FClock = [] { return QDateTime::currentDateTime(); };
}

QString TRemoteWrites::Refusal(const TTopic* topic, const QByteArray& payload, bool retained,
                               double& value) const {
    if (!topic)
        return QStringLiteral("no such value");
    if (!topic->MayBeWritten())
        return QStringLiteral("never written remotely");
    const TWriteBound* bound = FConfig.WriteBound(QString::fromUtf8(topic->Parameter->Key));
    if (!bound)
        return QStringLiteral("not allowed by [write]");
    if (retained)
        return QStringLiteral("retained command");
    if (!PlainNumber(payload))
        return QStringLiteral("not a plain number");
    value = QLocale::c().toDouble(QString::fromLatin1(payload));
    if (value < bound->Min || value > bound->Max)
        return QStringLiteral("outside %1").arg(Bounds(*bound));
    if (InService && InService())
        return QStringLiteral("a service session holds the line");
    if (Answering && !Answering())
        return QStringLiteral("the controller does not answer");
    // Until the controller told its value, "unchanged" could not be judged.
    if (topic->Point->UpdateRequest)
        return QStringLiteral("not read yet");
    if (FPending.contains(topic->Point))
        return QStringLiteral("a write of it is under way");
    return {};
}

void TRemoteWrites::Command(const QString& id, const QByteArray& payload, bool retained) {
    const auto it = FTopics.constFind(id);
    const TTopic* topic = it == FTopics.constEnd() ? nullptr : &*it;
    double value = 0;
    const QString refusal = Refusal(topic, payload, retained, value);
    const QString current =
        topic && topic->Kind == TTopic::TKind::Value ? Held(*topic->Point) : QString();
    if (!refusal.isEmpty()) {
        Finish(id, payload, false, current, refusal);
        return;
    }
    TZuIO& point = *topic->Point;
    // Converted as a typed value is; but a value the point cannot hold as
    // it is (a negative one for a word without sign) would be cut to 16 bits
    // and reach the controller as another number: a remote write refuses it.
    const std::optional<std::int64_t> whole = point.WholeFromShown(value);
    const std::optional<int> raw = point.RawFromShown(value);
    if (!whole || !raw || !point.Holds(*whole)) {
        Finish(id, payload, false, current, QStringLiteral("does not fit the parameter"));
        return;
    }
    // The value as the controller will hold it, in steps of the point's
    // scale, must be within the bounds as well as the number asked for.
    const TWriteBound& bound = *FConfig.WriteBound(QString::fromUtf8(topic->Parameter->Key));
    const double converted = point.ScaleValue(*raw);
    if (converted < bound.Min || converted > bound.Max) {
        Finish(
            id, payload, false, current,
            QStringLiteral("outside %1 once converted: %2").arg(Bounds(bound), Shown(point, *raw)));
        return;
    }
    // Compared as the point keeps its value: the low 16 bits.
    if ((*raw & 0xFFFF) == (point.Value() & 0xFFFF)) {
        Finish(id, payload, true, current, QStringLiteral("unchanged"));
        return;
    }
    // The limits count writes only: an unchanged value costs nothing.
    const QDateTime now = FClock();
    while (!FWrites.empty() && FWrites.front().secsTo(now) >= 3600)
        FWrites.pop_front();
    if (const auto last = FLastWrite.constFind(id);
        last != FLastWrite.constEnd() && last->secsTo(now) < kQuietSeconds) {
        Finish(id, payload, false, current,
               QStringLiteral("written less than %1 s ago").arg(kQuietSeconds));
        return;
    }
    if (qsizetype(FWrites.size()) >= FConfig.Write.MaxPerHour) {
        Finish(id, payload, false, current,
               QStringLiteral("%1 writes in the last hour").arg(FConfig.Write.MaxPerHour));
        return;
    }
    FWrites.push_back(now);
    FLastWrite.insert(id, now);
    FPending.insert(&point, {id, payload, current, point.Value(), now});
    point.SetValue(*raw); // the owner's change hook makes the write request
}

void TRemoteWrites::WriteSent(TZuIO& point) {
    if (const auto it = FPending.find(&point); it != FPending.end())
        it->Sent = true;
}

void TRemoteWrites::WriteUnanswered(TZuIO& point) {
    if (FPending.contains(&point))
        GiveUp(&point, QStringLiteral("no answer to the write"));
}

void TRemoteWrites::WriteAnswered(TZuIO& point) {
    const auto it = FPending.find(&point);
    if (it == FPending.end())
        return;
    // What the controller now holds is read back before the result.
    it->ReadingBack = true;
    point.UpdateRequest = true;
}

void TRemoteWrites::Read(const TZuIO& point) {
    FHeld.insert(&point, point.Value());
    const auto it = FPending.find(const_cast<TZuIO*>(&point));
    if (it == FPending.end() || !it->ReadingBack)
        return;
    const TPending pending = *it;
    FPending.erase(it);
    Finish(pending.Id, pending.Payload, true, Shown(point, point.Value()),
           QStringLiteral("written, was %1").arg(pending.Before), true);
}

void TRemoteWrites::Tick() {
    const QDateTime now = FClock();
    QList<TZuIO*> late;
    for (auto it = FPending.cbegin(); it != FPending.cend(); ++it)
        // A write on the line now gets its answer or its time-out first.
        if (it->Since.secsTo(now) >= kAnswerSeconds && !(OnTheLine && OnTheLine(*it.key())))
            late.append(it.key());
    for (TZuIO* point : late)
        GiveUp(point, QStringLiteral("no answer from the controller"));
}

void TRemoteWrites::LinkDown(const QString& reason) {
    const QList<TZuIO*> pending = FPending.keys();
    for (TZuIO* point : pending)
        GiveUp(point, reason);
}

void TRemoteWrites::GiveUp(TZuIO* point, const QString& reason) {
    const TPending pending = FPending.take(point);
    if (pending.ReadingBack) {
        // The controller answered the write itself: only its value is unknown.
        Finish(pending.Id, pending.Payload, true, Held(*point),
               QStringLiteral("written, not read back"), true);
        return;
    }
    // The write must not go out later, when the line is back, to a
    // controller that may have restarted; the point holds what it held
    // until the controller is read again. A frame that went out may have
    // been taken all the same: that read tells.
    point->WriteRequest = false;
    point->UpdateWithNoEvent(pending.Raw);
    point->UpdateRequest = true;
    Finish(pending.Id, pending.Payload, false, Held(*point),
           pending.Sent ? QStringLiteral("sent, not known whether written: ") + reason : reason,
           pending.Sent);
}

QString TRemoteWrites::Held(const TZuIO& point) const {
    const auto it = FHeld.constFind(&point);
    return it == FHeld.constEnd() ? QString() : Shown(point, *it);
}

void TRemoteWrites::Finish(const QString& id, const QByteArray& payload, bool ok,
                           const QString& value, const QString& reason, bool wentOut) {
    bool number = false;
    const double shown = QLocale::c().toDouble(value, &number);
    FResult(id, CommandResult(ok, reason, number ? QJsonValue(shown) : QJsonValue()));
    // The payload as it came, within reason (the audit escapes what would
    // not read as it came): a line of the audit per command.
    FAudit(QStringLiteral("set %1 \"%2\": %3 (%4), value %5")
               .arg(id.left(40), QString::fromUtf8(payload.left(40)),
                    ok ? QStringLiteral("ok") : QStringLiteral("refused"), reason,
                    value.isEmpty() ? QStringLiteral("-") : value),
           wentOut);
}
