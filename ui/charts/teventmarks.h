#pragma once

#include "eventhistory.h"
#include "tchart.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class TEventMarksItem;
class TSampleTimes;

// Thin vertical lines on a chart at the samples of events: writes, alarms,
// the burner's events and a lost line, each type in its own colour, behind
// the series and over the whole plot height. An event's sample is the last
// one taken at or before it, to the whole second as samples are timed; an
// event before the first timed sample, after the last of a log read from a
// file, or on a log without times (read from a file saved without events),
// gets none. The events come from the window's history and,
// for a log read from a file, from the file itself (this chart's alone).
//
// A history raises one handler per change, and the window shows it on two
// charts: the window forwards each change to every chart's marks (Added,
// Amended, Dropped, Cleared). Erasing the chart's log takes its marks away
// by itself. Adding an event costs O(log n); a redraw visits only the marks
// in view, at most one line per pixel column and type, and a tick adds
// nothing to that.
class TEventMarks : public QObject, public TChartMarks {
    Q_OBJECT

public:
    // Marks on `chart` for the events of `history` (those held now at
    // once) at the samples `times` gives; both must outlive this.
    TEventMarks(TChart& chart, const TSampleTimes& times, const TEventHistory& history,
                QObject* parent = nullptr);
    ~TEventMarks() override;

    // Whether an event gets a mark: every write, alarm and burner event,
    // and of the link's only "Förbindelsen bröts".
    static bool Marked(const TEvent& event);
    static QColor Colour(TEventType type);

    // The history's changes, as its OnAdded, OnAmended, OnDropped and
    // OnCleared report them.
    void Added(const TEvent& event);
    void Amended(const TEvent& event);
    void Dropped();
    void Cleared();

    // The events of the log read from a file into the chart, marked beside
    // the history's (the same event from both shows once); they go when the
    // log is erased. Call once the log and its times are in place.
    void SetLogEvents(QList<TEvent> events);
    // Every mark made anew from the history, the log's events and the
    // current times: after the times changed otherwise than by sampling.
    void Rebuild();

    // The events marked at a sample, in time order (a write's latest text).
    QList<TEvent> EventsAt(int index) const;
    // How many events have a mark.
    qsizetype Count() const { return qsizetype(FByIndex.size()); }

    int MarkNear(double x, double reach) const override;
    // The events at a sample, newest last, at most kShownAtOnce of them
    // after a line that counts the rest.
    QList<TLine> MarkLines(int index) const override;
    static constexpr int kShownAtOnce = 5;

private:
    friend class TEventMarksItem;
    struct TMark {
        TEvent Event;
        bool FromLog;
    };
    using TByIndex = std::multimap<int, TMark>;
    // A history event's place in the history's order.
    using TKey = std::pair<qint64, std::uint64_t>;
    static TKey Key(const TEvent& event) { return {event.Time.toMSecsSinceEpoch(), event.Id}; }

    void Place(const TEvent& event, bool fromLog);
    bool Open(const TEvent& event) const;
    void CatchUp();
    void LogErased();
    void RemoveHistoryMark(const TKey& key);

    QPointer<TChart> FChart;
    const TSampleTimes& FTimes;
    const TEventHistory& FHistory;
    QPointer<TEventMarksItem> FItem;
    TByIndex FByIndex;
    std::map<TKey, TByIndex::iterator> FHistoryMarks;
    QList<TEvent> FLogEvents;
    // The log was read from a file (and not erased since).
    bool FReadFromFile = false;
    // Events of the newest second: a sample still to come in that second
    // is theirs. Their marks stand at the newest sample meanwhile.
    std::vector<TEvent> FOpen;
    qint64 FNewestSecond = INT64_MIN;
    qsizetype FSamplesSeen = 0;
};
