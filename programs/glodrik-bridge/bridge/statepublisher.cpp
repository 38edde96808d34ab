/*
 * Keeps, for each state, the last value sent and when it was sent. Each Tick publishes those that
 * are new, changed past their quiet time, or older than kRefreshSeconds.
 */
#include "statepublisher.h"

void TStatePublisher::Add(const QString& id, TValue value, qint64 quietSeconds) {
    FStates.append({id, std::move(value), std::nullopt, {}, quietSeconds});
}

void TStatePublisher::Tick(const QDateTime& now) {
    for (TState& state : FStates) {
        const std::optional<QString> value = state.Value();
        if (!value)
            continue;
        const qint64 age = state.Sent ? state.SentAt.secsTo(now) : 0;
        // E.g. with quietSeconds 60 and the last message sent 20 s ago, a change waits 40 s more;
        // an unchanged value waits until 300 s.
        const bool due = !state.Sent || age >= kRefreshSeconds ||
                         (*state.Sent != *value && age >= state.QuietSeconds);
        if (!due)
            continue;
        if (!FPublish(Topic(state.Id), value->toUtf8()))
            return; // not connected: all again once it is
        state.Sent = value;
        state.SentAt = now;
        ++FPublished;
    }
}

void TStatePublisher::Forget() {
    for (TState& state : FStates)
        state.Sent.reset();
}
