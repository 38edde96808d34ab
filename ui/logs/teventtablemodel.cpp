#include "teventtablemodel.h"

#include <QBrush>
#include <QColor>

#include <algorithm>

TEventTableModel::TEventTableModel(const TEventHistory& history, QObject* parent)
    : QAbstractTableModel(parent), FHistory(history) {
    Rebuild();
}

void TEventTableModel::SetFilter(std::optional<TEventType> type) {
    if (type == FFilter)
        return;
    FFilter = type;
    Rebuild();
}

void TEventTableModel::Rebuild() {
    beginResetModel();
    FShown.clear();
    FDropped = FHistory.Dropped();
    for (qsizetype i = 0; i < FHistory.Count(); ++i)
        if (Passes(FHistory.At(i)))
            FShown.push_back(FDropped + i);
    endResetModel();
}

qsizetype TEventTableModel::IndexOf(int row) const {
    return qsizetype(FShown[FShown.size() - 1 - size_t(row)] - FDropped);
}

const TEvent& TEventTableModel::EventAt(int row) const {
    return FHistory.At(IndexOf(row));
}

QList<TEvent> TEventTableModel::Shown() const {
    QList<TEvent> events;
    events.reserve(qsizetype(FShown.size()));
    for (qint64 place : FShown)
        events << FHistory.At(qsizetype(place - FDropped));
    return events;
}

void TEventTableModel::Added(qsizetype index) {
    // An event put before others (the clock was set back) moves their places.
    if (index != FHistory.Count() - 1) {
        Rebuild();
        return;
    }
    if (!Passes(FHistory.At(index)))
        return;
    beginInsertRows({}, 0, 0); // newest first
    FShown.push_back(FDropped + index);
    endInsertRows();
}

void TEventTableModel::Amended(qsizetype index) {
    const qint64 place = FDropped + index;
    const auto found = std::lower_bound(FShown.begin(), FShown.end(), place);
    if (found == FShown.end() || *found != place)
        return;
    const int row = int(FShown.end() - found) - 1;
    emit dataChanged(this->index(row, 0), this->index(row, columnCount() - 1));
}

void TEventTableModel::Dropped(qsizetype count) {
    FDropped += count;
    qsizetype gone = 0;
    while (gone < qsizetype(FShown.size()) && FShown[size_t(gone)] < FDropped)
        ++gone;
    if (gone == 0)
        return;
    const int rows = int(FShown.size());
    beginRemoveRows({}, rows - int(gone), rows - 1); // the oldest are the last rows
    FShown.erase(FShown.begin(), FShown.begin() + gone);
    endRemoveRows();
}

void TEventTableModel::Cleared() {
    Rebuild();
}

int TEventTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(FShown.size());
}

int TEventTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QString TEventTableModel::FileSource() {
    return QStringLiteral("Loggfil");
}

QVariant TEventTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TEvent& event = EventAt(index.row());
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        switch (index.column()) {
        case kTime:
            return event.Time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        case kType:
            return EventTypeName(event.Type);
        case kText:
            return event.Text;
        default:
            if (role == Qt::ToolTipRole)
                return event.FromFile ? QString::fromUtf8("Inläst från en loggfil, inte sett "
                                                          "under den här körningen")
                                      : QString::fromUtf8("Sett under den här körningen");
            return event.FromFile ? FileSource() : QString();
        }
    }
    if (role == Qt::ForegroundRole && event.ReplyDiffered)
        return QBrush(QColor(Qt::red));
    if (role == Qt::ForegroundRole && event.FromFile)
        return QBrush(QColor(Qt::darkGray));
    return {};
}

QVariant TEventTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case kTime:
        return QStringLiteral("Tid");
    case kType:
        return QStringLiteral("Typ");
    case kText:
        return QString::fromUtf8("Händelse");
    default:
        return QString::fromUtf8("Källa");
    }
}
