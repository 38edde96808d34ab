/*
 * Keeps the session's events in a deque sorted by time and numbers each added event with a rising
 * id. Add inserts by binary search, raises OnAdded, then trims the oldest events down to the limit
 * and raises OnDropped, so a listener sees the add before the drop. Holds, Between and
 * FirstAtOrAfter rely on that order for their binary searches, while Amend finds an event by id,
 * searching from the newest end.
 */
#include "eventhistory.h"

#include <algorithm>
#include <iterator>

namespace {

// The names are in TEventType's order: a name is looked up by the enum's value, and EventTypeNamed
// turns an index back into the enum.
constexpr const char* kTypeNames[] = {"Förbindelse", "Larm", "Brännare", "Skrivning", "Program"};

bool Earlier(const TEvent& event, const QDateTime& time) {
    return event.Time < time;
}

} // namespace

QString EventTypeName(TEventType type) {
    return QString::fromUtf8(kTypeNames[int(type)]);
}

std::optional<TEventType> EventTypeNamed(QStringView name) {
    for (int i = 0; i < int(std::size(kTypeNames)); ++i) {
        if (name == QString::fromUtf8(kTypeNames[i]))
            return TEventType(i);
    }
    return std::nullopt;
}

bool SameEvent(const TEvent& a, const TEvent& b) {
    // Times are compared in whole seconds; Id and FromFile play no part.
    return a.Time.toSecsSinceEpoch() == b.Time.toSecsSinceEpoch() && a.Type == b.Type &&
           a.Text == b.Text && a.ReplyDiffered == b.ReplyDiffered;
}

TEventHistory::TEventHistory(qsizetype limit) : FLimit(std::max<qsizetype>(limit, 1)) {}

std::uint64_t TEventHistory::Add(const QDateTime& time, TEventType type, const QString& text,
                                 bool replyDiffered) {
    TEvent event;
    event.Time = time;
    event.Type = type;
    event.Text = text;
    event.ReplyDiffered = replyDiffered;
    return Add(std::move(event));
}

bool TEventHistory::Holds(const TEvent& event) const {
    // The same second, whatever its milliseconds: from its start to the next.
    // In UTC: a local time would be converted again at every use.
    const qint64 seconds = event.Time.toSecsSinceEpoch();
    const QDateTime second = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
    // Example: an event at 10:00:00.700 starts the search at 10:00:00.000, and the scan stops at
    // the first event of 10:00:01.
    for (qsizetype i = FirstAtOrAfter(second);
         i < Count() && At(i).Time.toSecsSinceEpoch() == seconds; ++i)
        if (SameEvent(At(i), event))
            return true;
    return false;
}

std::uint64_t TEventHistory::Add(TEvent event) {
    event.Id = FNextId++;
    const QDateTime time = event.Time;
    auto at = FEvents.end();
    // An event not older than the newest is appended without a search; otherwise upper_bound
    // places it after events of equal time.
    if (!FEvents.empty() && time < FEvents.back().Time) {
        at = std::upper_bound(FEvents.begin(), FEvents.end(), time,
                              [](const QDateTime& t, const TEvent& e) { return t < e.Time; });
    }
    // The insertion first: it invalidates every iterator taken before it.
    const auto inserted = FEvents.insert(at, event);
    const auto index = qsizetype(inserted - FEvents.begin());
    // The index is taken before any drop. With limit 3 and 3 events held, an append reports index
    // 3, then OnDropped(1) makes that index 2.
    if (OnAdded)
        OnAdded(FEvents[size_t(index)], index);
    DropBeyondLimit();
    return event.Id;
}

void TEventHistory::SetLimit(qsizetype limit) {
    FLimit = std::max<qsizetype>(limit, 1);
    DropBeyondLimit();
}

void TEventHistory::DropBeyondLimit() {
    if (Count() <= FLimit)
        return;
    const qsizetype over = Count() - FLimit;
    FEvents.erase(FEvents.begin(), FEvents.begin() + over);
    FDropped += over;
    if (OnDropped)
        OnDropped(over);
}

bool TEventHistory::Amend(std::uint64_t id, const QString& text, bool replyDiffered) {
    // The event amended is a recent write: look from the newest end.
    for (qsizetype i = Count() - 1; i >= 0; --i) {
        TEvent& event = FEvents[size_t(i)];
        if (event.Id != id)
            continue;
        event.Text = text;
        event.ReplyDiffered = replyDiffered;
        if (OnAmended)
            OnAmended(event, i);
        return true;
    }
    return false;
}

qsizetype TEventHistory::FirstAtOrAfter(const QDateTime& time) const {
    return qsizetype(std::distance(
        FEvents.begin(), std::lower_bound(FEvents.begin(), FEvents.end(), time, Earlier)));
}

QList<TEvent> TEventHistory::Between(const QDateTime& from, const QDateTime& to) const {
    QList<TEvent> events;
    for (qsizetype i = FirstAtOrAfter(from); i < Count() && At(i).Time < to; ++i)
        events.append(At(i));
    return events;
}

// FNextId is kept, so ids stay unique across a clear; only the drop count restarts.
void TEventHistory::Clear() {
    FEvents.clear();
    FDropped = 0;
    if (OnCleared)
        OnCleared();
}
