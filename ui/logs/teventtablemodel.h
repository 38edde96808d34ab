#pragma once

#include "eventhistory.h"

#include <QAbstractTableModel>

#include <deque>
#include <optional>

// The events of a history as a table, newest first: "Tid", "Typ",
// "Händelse", "Källa", optionally of one type only. A write whose reply
// differed is shown in red; an event read from a log file, not seen in this
// run, is grey with "Loggfil" as its source. The owner passes on the history's changes (Added,
// Amended, Dropped, Cleared); a row costs nothing until it is shown.
class TEventTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit TEventTableModel(const TEventHistory& history, QObject* parent = nullptr);

    // Only events of this type; none: all.
    void SetFilter(std::optional<TEventType> type);
    std::optional<TEventType> Filter() const { return FFilter; }
    // The event of a row.
    const TEvent& EventAt(int row) const;
    // The events shown, in time order (oldest first), for an export.
    QList<TEvent> Shown() const;

    void Added(qsizetype index);
    void Amended(qsizetype index);
    void Dropped(qsizetype count);
    void Cleared();

    enum TColumn { kTime, kType, kText, kSource, kColumns };
    // The source of an event read from a log file.
    static QString FileSource();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void Rebuild();
    bool Passes(const TEvent& event) const { return !FFilter || event.Type == *FFilter; }
    // The history's index of a row's event.
    qsizetype IndexOf(int row) const;

    const TEventHistory& FHistory;
    std::optional<TEventType> FFilter;
    // The events shown, oldest first, by their place counted from the
    // history's start (events dropped included), so that a drop shifts none.
    std::deque<qint64> FShown;
    qint64 FDropped = 0;
};
