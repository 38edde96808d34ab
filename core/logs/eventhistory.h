#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

// What an event is about; its name is the "Typ" column and the type field of
// an event line in a log file.
enum class TEventType : std::uint8_t {
    Forbindelse, // "Förbindelse": the link
    Larm,        // the alarm register and the alarm counter
    Brannare,    // "Brännare": starts, flames, stops
    Skrivning,   // a value written to the controller
    Program,     // a program update
};

QString EventTypeName(TEventType type);
// The type of an exact name; none for any other text.
std::optional<TEventType> EventTypeNamed(QStringView name);

struct TEvent {
    QDateTime Time; // local time
    TEventType Type = TEventType::Forbindelse;
    QString Text;
    // A write whose reply held another value than the one written.
    bool ReplyDiffered = false;
    // Read from a log file, not seen in this run.
    bool FromFile = false;
    // Given by the history, one higher for each event added; 0 for none.
    std::uint64_t Id = 0;
};

// The event texts are the record: two events are the same event when they
// say the same thing in the same second, whatever history numbered them and
// wherever they came from. A log file keeps an event's time to the second,
// so an event read back from a file is the same as the one seen live.
bool SameEvent(const TEvent& a, const TEvent& b);

// The events of a session in time order, for the event page, a report and
// the log files. Its memory is bounded: beyond Limit events the oldest go,
// one for each added. The default limit holds a week at one event every two
// seconds (302,400) with room to spare, in about 40 MB of its own.
class TEventHistory {
public:
    static constexpr qsizetype kDefaultLimit = 320'000;

    explicit TEventHistory(qsizetype limit = kDefaultLimit);

    // Adds an event and returns its id. An event older than the newest (the
    // clock was set back) is put where its time belongs, after those of the
    // same time.
    std::uint64_t Add(const QDateTime& time, TEventType type, const QString& text,
                      bool replyDiffered = false);
    // Adds a copy of an event (its id is the history's own).
    std::uint64_t Add(TEvent event);
    // Whether an event that is the same (SameEvent) is held.
    bool Holds(const TEvent& event) const;
    // Changes the text and flag of a recent event (a write whose reply came);
    // false when the event is no longer held.
    bool Amend(std::uint64_t id, const QString& text, bool replyDiffered);

    qsizetype Count() const { return qsizetype(FEvents.size()); }
    const TEvent& At(qsizetype index) const { return FEvents[size_t(index)]; }
    qsizetype Limit() const { return FLimit; }
    // A new limit; the oldest beyond it go at once, as OnDropped tells. A
    // long test holds the history at its limit with a small one, so that it
    // stops growing.
    void SetLimit(qsizetype limit);
    // Events dropped for the limit since the history began or was cleared.
    qint64 Dropped() const { return FDropped; }

    // The events with from <= time < to, in time order.
    QList<TEvent> Between(const QDateTime& from, const QDateTime& to) const;
    // The index of the first event not before `time`.
    qsizetype FirstAtOrAfter(const QDateTime& time) const;

    void Clear();

    // Raised after each event is added, with its index.
    std::function<void(const TEvent& event, qsizetype index)> OnAdded;
    // Raised after an event's text changed.
    std::function<void(const TEvent& event, qsizetype index)> OnAmended;
    // Raised after the oldest `count` events went for the limit: indices
    // given before are `count` lower now.
    std::function<void(qsizetype count)> OnDropped;
    std::function<void()> OnCleared;

private:
    void DropBeyondLimit();

    qsizetype FLimit;
    std::deque<TEvent> FEvents;
    std::uint64_t FNextId = 1;
    qint64 FDropped = 0;
};
