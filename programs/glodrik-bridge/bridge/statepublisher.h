#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The retained state topics "<base>/state/<id>": each is published when its
// value changes and again every kRefresh, at most once a second (the owner
// calls Tick once a second), and only once it has a value.
class TStatePublisher {
public:
    // The value of a state now; none while there is none to tell (not read yet).
    using TValue = std::function<std::optional<QString>()>;
    // Publishes a retained message; false when it could not (not connected).
    using TPublish = std::function<bool(const QString& topic, const QByteArray& payload)>;

    static constexpr qint64 kRefreshSeconds = 300;

    TStatePublisher(QString base, TPublish publish)
        : FBase(std::move(base)), FPublish(std::move(publish)) {}

    // `quietSeconds`: a changed value waits until its last message is that
    // old (for values that change every second and matter less).
    void Add(const QString& id, TValue value, qint64 quietSeconds = 0);
    // Every state whose value changed, or whose last message is kRefresh old.
    void Tick(const QDateTime& now);
    // The broker is new to us (a reconnect): every state again at the next tick.
    void Forget();

    QString Topic(const QString& id) const { return FBase + QStringLiteral("/state/") + id; }
    // Messages published since the start.
    quint64 Published() const { return FPublished; }

private:
    struct TState {
        QString Id;
        TValue Value;
        std::optional<QString> Sent;
        QDateTime SentAt;
        qint64 QuietSeconds = 0;
    };
    QString FBase;
    TPublish FPublish;
    QList<TState> FStates;
    quint64 FPublished = 0;
};
