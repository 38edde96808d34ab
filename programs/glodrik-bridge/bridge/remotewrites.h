#pragma once

#include "topictable.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <deque>
#include <functional>

struct TBridgeConfig;

// A command's payload is a plain number: an optional '-', up to 9 digits,
// optionally '.' and up to 9 more; nothing before or after.
bool PlainNumber(const QByteArray& payload);

// The result of a command as "<prefix>/<name>/set/<id>/result" tells it:
// {"ok", "reason", "value"}, the value null when there is none.
QByteArray CommandResult(bool ok, const QString& reason, const QJsonValue& value);

// The commands that come over MQTT on "<prefix>/<name>/set/<id>". Nothing
// is written unless the configuration allows it, and then only within
// bounds and at a bounded rate. A command is accepted only when:
// - its id is a parameter that [write] names (outputs, alarm bits and the
//   counter are never written, whatever the configuration says);
// - the message is not retained (a retained command would be written again
//   at every reconnect);
// - its payload is a plain number with a decimal point, within the bounds;
// - the controller answers and its value was read;
// - the same parameter was not written in the last kQuietSeconds, and fewer
//   than max_per_hour writes went out in the last hour.
// A value equal to the controller's is acknowledged without a write. An
// accepted value is converted as a typed one is, written through the poll
// and read back. Every command gets one result, {"ok", "value", "reason"},
// and one line in the audit; "value" is what the controller held when it
// was last heard (null before it was), never a value still on its way.
class TRemoteWrites {
public:
    using TClock = std::function<QDateTime()>;
    // The result of a command, for "<prefix>/<name>/set/<id>/result".
    using TResult = std::function<void(const QString& id, const QByteArray& json)>;
    // A line of the audit; `wentOut`: the command's write went out to the
    // controller (whatever came of it).
    using TAudit = std::function<void(const QString& line, bool wentOut)>;

    static constexpr int kQuietSeconds = 10;
    // A write not answered and read back within this is given up.
    static constexpr int kAnswerSeconds = 10;

    TRemoteWrites(const TBridgeConfig& config, const QList<TTopic>& topics, TResult result,
                  TAudit audit, TClock clock = {});

    // Whether the controller answers now.
    std::function<bool()> Answering;
    // Whether a technician's service session holds the line: a write is
    // refused then, not queued to go out after it.
    std::function<bool()> InService;
    // Whether the point's write is on the line now.
    std::function<bool(const TZuIO& point)> OnTheLine;

    // A command on the topic of `id`.
    void Command(const QString& id, const QByteArray& payload, bool retained);
    // The point's write frame went out on the line.
    void WriteSent(TZuIO& point);
    // The write frame went out but no answer came: whether the controller
    // took it is not known, and it is never sent again.
    void WriteUnanswered(TZuIO& point);
    // The controller answered the write of the point.
    void WriteAnswered(TZuIO& point);
    // The controller told the point's value (a read, or its answer to a write).
    void Read(const TZuIO& point);
    // Once a second: writes not answered in time are given up.
    void Tick();
    // The line was lost, the controller fell silent or the service stops:
    // every write under way is given up with this reason (told as of unknown
    // fate if its frame went out, unconfirmed if it was answered).
    void LinkDown(const QString& reason);

private:
    struct TPending {
        QString Id;
        QByteArray Payload;
        QString Before; // the controller's value before the write
        int Raw;        // and the point's
        QDateTime Since;
        bool Sent = false; // its frame went out
        bool ReadingBack = false;
    };
    // Why the command cannot be written; empty when it can.
    QString Refusal(const TTopic* topic, const QByteArray& payload, bool retained,
                    double& value) const;
    void GiveUp(TZuIO* point, const QString& reason);
    // The point's value as the controller last told it, as a result shows
    // it; empty when it has not yet told it.
    QString Held(const TZuIO& point) const;
    void Finish(const QString& id, const QByteArray& payload, bool ok, const QString& value,
                const QString& reason, bool wentOut = false);

    const TBridgeConfig& FConfig;
    QHash<QString, TTopic> FTopics; // by id
    TResult FResult;
    TAudit FAudit;
    TClock FClock;
    QHash<QString, QDateTime> FLastWrite; // by id
    std::deque<QDateTime> FWrites;        // the writes of the last hour, oldest first
    QHash<TZuIO*, TPending> FPending;
    QHash<const TZuIO*, int> FHeld; // the controller's values as last told
};
