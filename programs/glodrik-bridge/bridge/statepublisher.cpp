#include "statepublisher.h"

void TStatePublisher::Add(const QString& id, TValue value) {
    FStates.append({id, std::move(value), std::nullopt, {}});
}

void TStatePublisher::Tick(const QDateTime& now) {
    for (TState& state : FStates) {
        const std::optional<QString> value = state.Value();
        if (!value)
            continue;
        const bool due =
            !state.Sent || *state.Sent != *value || state.SentAt.secsTo(now) >= kRefreshSeconds;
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
