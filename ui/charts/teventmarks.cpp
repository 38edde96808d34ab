#include "teventmarks.h"

#include "sampletimes.h"

#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

namespace {

const QString kMarksLayer = QStringLiteral("marks");
constexpr int kLongestText = 80;

qint64 Second(const TEvent& event) {
    return event.Time.toSecsSinceEpoch();
}

bool Earlier(const TEvent& a, const TEvent& b) {
    return a.Time != b.Time ? a.Time < b.Time : a.Id < b.Id;
}

} // namespace

// Draws the marks in view, one line per pixel column: where marks share a
// column, the alarm's shows, then a lost line's, a burner event's, a
// write's. On screen the lines are kept in an image between redraws and
// only the columns that changed are drawn again: a thousand lines of the
// plot's height cost a few milliseconds, the image a fraction of one, and
// a tick moves few marks to another column.
class TEventMarksItem : public QCPLayerable {
public:
    TEventMarksItem(TChart& chart, const TEventMarks& marks)
        : QCPLayerable(&chart, kMarksLayer), FChart(chart), FMarks(marks) {}

    QRect clipRect() const override { return FChart.axisRect()->rect(); }

protected:
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override {
        painter->setAntialiasing(false);
    }

    void draw(QCPPainter* painter) override {
        if (!FChart.MarksShown())
            return;
        const QRect plot = FChart.axisRect()->rect();
        QVector<TColumn> columns = Columns(plot);
        if (!OntoPixels(painter)) {
            // Printed or saved as vectors: lines of the cosmetic pen.
            for (const TEventType type : kOrder) {
                QVector<QLine> lines;
                for (const TColumn& column : std::as_const(columns))
                    if (column.Type == type)
                        lines.append(QLine(column.X, plot.top(), column.X, plot.bottom()));
                painter->setPen(QPen(TEventMarks::Colour(type), 0));
                painter->drawLines(lines);
            }
            return;
        }
        if (FImage.size() != plot.size() || FPlot != plot) {
            FImage = QImage(plot.size(), QImage::Format_ARGB32_Premultiplied);
            FImage.fill(Qt::transparent);
            FPlot = plot;
            FDrawn.clear();
        }
        Update(columns);
        FDrawn = std::move(columns);
        if (!FDrawn.isEmpty())
            painter->drawImage(plot.topLeft(), FImage);
    }

private:
    struct TColumn {
        int X;
        TEventType Type;
        bool operator==(const TColumn&) const = default;
    };
    static constexpr TEventType kOrder[] = {TEventType::Skrivning, TEventType::Brannare,
                                            TEventType::Forbindelse, TEventType::Larm};
    static int Rank(TEventType type) {
        return int(std::find(std::begin(kOrder), std::end(kOrder), type) - std::begin(kOrder));
    }

    QVector<TColumn> Columns(const QRect& plot) const {
        QVector<TColumn> columns;
        const QCPRange range = FChart.xAxis->range();
        const auto from = FMarks.FByIndex.lower_bound(int(std::max(0.0, std::ceil(range.lower))));
        const auto to = FMarks.FByIndex.upper_bound(int(std::min(1e9, std::floor(range.upper))));
        for (auto at = from; at != to; ++at) {
            // The newest sample stands on the plot's right edge, one pixel
            // beyond its last column when the axis spans the samples held.
            const int x = std::clamp(int(std::lround(FChart.xAxis->coordToPixel(at->first))),
                                     plot.left(), plot.right());
            const TEventType type = at->second.Event.Type;
            if (!columns.isEmpty() && columns.last().X == x) {
                if (Rank(type) > Rank(columns.last().Type))
                    columns.last().Type = type;
            } else {
                columns.append({x, type});
            }
        }
        return columns;
    }

    static bool OntoPixels(QCPPainter* painter) {
        return !(painter->modes() & (QCPPainter::pmVectorized | QCPPainter::pmNoCaching |
                                     QCPPainter::pmNonCosmetic)) &&
               painter->paintEngine()->type() == QPaintEngine::Raster &&
               painter->deviceTransform().isIdentity() &&
               painter->device()->devicePixelRatio() == 1;
    }

    // Draws again in the image the columns whose mark came, went or changed.
    void Update(const QVector<TColumn>& columns) {
        QPainter painter(&FImage);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        const auto paint = [&](int x, const QColor& colour) {
            painter.fillRect(QRect(x - FPlot.left(), 0, 1, FPlot.height()), colour);
        };
        qsizetype i = 0;
        qsizetype j = 0;
        while (i < FDrawn.size() || j < columns.size()) {
            if (j == columns.size() || (i < FDrawn.size() && FDrawn[i].X < columns[j].X)) {
                paint(FDrawn[i++].X, Qt::transparent);
            } else if (i == FDrawn.size() || columns[j].X < FDrawn[i].X) {
                paint(columns[j].X, TEventMarks::Colour(columns[j].Type));
                ++j;
            } else {
                if (FDrawn[i] != columns[j])
                    paint(columns[j].X, TEventMarks::Colour(columns[j].Type));
                ++i;
                ++j;
            }
        }
    }

    TChart& FChart;
    const TEventMarks& FMarks;
    QImage FImage; // the marks drawn last, over the plot
    QRect FPlot;
    QVector<TColumn> FDrawn;
};

TEventMarks::TEventMarks(TChart& chart, const TSampleTimes& times, const TEventHistory& history,
                         QObject* parent)
    : QObject(parent), FChart(&chart), FTimes(times), FHistory(history) {
    // Over the grid, under the series.
    if (!chart.layer(kMarksLayer))
        chart.addLayer(kMarksLayer, chart.layer(QStringLiteral("main")), QCustomPlot::limBelow);
    FItem = new TEventMarksItem(chart, *this);
    chart.SetMarks(this);
    connect(&chart, &TChart::Erased, this, &TEventMarks::LogErased);
    connect(&chart, &QCustomPlot::beforeReplot, this, &TEventMarks::CatchUp);
    Rebuild();
}

TEventMarks::~TEventMarks() {
    if (!FChart)
        return;
    if (FChart->Marks() == this)
        FChart->SetMarks(nullptr);
    delete FItem;
    FChart->RequestRedraw();
}

bool TEventMarks::Marked(const TEvent& event) {
    switch (event.Type) {
    case TEventType::Skrivning:
    case TEventType::Larm:
    case TEventType::Brannare:
        return true;
    case TEventType::Forbindelse:
        return event.Text == QString::fromUtf8("Förbindelsen bröts");
    case TEventType::Program:
        return false;
    }
    return false;
}

QColor TEventMarks::Colour(TEventType type) {
    switch (type) {
    case TEventType::Skrivning:
        return QColor(0, 90, 210);
    case TEventType::Larm:
        return QColor(215, 0, 40);
    case TEventType::Brannare:
        return QColor(235, 125, 0);
    case TEventType::Forbindelse:
        return QColor(140, 0, 170);
    case TEventType::Program:
        break;
    }
    return QColor(Qt::darkGray);
}

bool TEventMarks::Open(const TEvent& event) const {
    const qint64 second = Second(event);
    if (second < FNewestSecond)
        return false; // the clock has gone past it, and every later sample
    const std::optional<qint64> newest = FTimes.SecondAt(FTimes.Count() - 1);
    return !newest || second >= *newest;
}

void TEventMarks::Place(const TEvent& event, bool fromLog) {
    const std::optional<qsizetype> index = FTimes.LastAtOrBefore(event.Time);
    // A log read from a file ends with its last sample: an event after it
    // (this run's, while the file is of another time) did not happen
    // during it. A live log's newest sample is followed by the next.
    const std::optional<qint64> newest = FTimes.SecondAt(FTimes.Count() - 1);
    const bool pastTheFile = FReadFromFile && newest && Second(event) > *newest;
    if (index && !pastTheFile) {
        const auto mark = FByIndex.emplace(int(*index), TMark{event, fromLog});
        if (!fromLog)
            FHistoryMarks[Key(event)] = mark;
    }
    if (!fromLog && Open(event))
        FOpen.push_back(event);
}

void TEventMarks::RemoveHistoryMark(const TKey& key) {
    const auto found = FHistoryMarks.find(key);
    if (found == FHistoryMarks.end())
        return;
    FByIndex.erase(found->second);
    FHistoryMarks.erase(found);
}

void TEventMarks::CatchUp() {
    // Only the events of the newest second can move, to a sample taken
    // since within their second; others stay where they were placed.
    if (FTimes.Count() == FSamplesSeen)
        return;
    FSamplesSeen = FTimes.Count();
    std::vector<TEvent> open;
    open.swap(FOpen);
    for (const TEvent& event : open) {
        RemoveHistoryMark(Key(event));
        Place(event, false);
    }
}

void TEventMarks::Added(const TEvent& event) {
    CatchUp();
    if (Second(event) > FNewestSecond) {
        // No sample to come can be at or before the events of earlier
        // seconds: where they stand now is final.
        FNewestSecond = Second(event);
        std::erase_if(FOpen, [this](const TEvent& open) { return !Open(open); });
    }
    if (!Marked(event))
        return;
    Place(event, false);
    if (FChart)
        FChart->RequestRedraw();
}

void TEventMarks::Amended(const TEvent& event) {
    const TKey key = Key(event);
    if (const auto found = FHistoryMarks.find(key); found != FHistoryMarks.end())
        found->second->second.Event = event;
    for (TEvent& open : FOpen)
        if (Key(open) == key)
            open = event;
}

void TEventMarks::Dropped() {
    // The oldest went: every mark before the oldest event still held.
    const auto held = [this](const TKey& key) {
        return FHistory.Count() > 0 && !(key < Key(FHistory.At(0)));
    };
    while (!FHistoryMarks.empty() && !held(FHistoryMarks.begin()->first)) {
        FByIndex.erase(FHistoryMarks.begin()->second);
        FHistoryMarks.erase(FHistoryMarks.begin());
    }
    std::erase_if(FOpen, [&](const TEvent& open) { return !held(Key(open)); });
    if (FChart)
        FChart->RequestRedraw();
}

void TEventMarks::Cleared() {
    for (const auto& [key, mark] : FHistoryMarks)
        FByIndex.erase(mark);
    FHistoryMarks.clear();
    FOpen.clear();
    if (FChart)
        FChart->RequestRedraw();
}

void TEventMarks::LogErased() {
    // The samples are gone, and the file's events with them. The events of
    // the newest second may still have a sample to come.
    FByIndex.clear();
    FHistoryMarks.clear();
    FLogEvents.clear();
    FReadFromFile = false;
    FSamplesSeen = -1;
}

void TEventMarks::SetLogEvents(QList<TEvent> events) {
    FLogEvents = std::move(events);
    FReadFromFile = true;
    Rebuild();
}

void TEventMarks::Rebuild() {
    FByIndex.clear();
    FHistoryMarks.clear();
    FOpen.clear();
    FSamplesSeen = FTimes.Count();
    if (FHistory.Count() > 0)
        FNewestSecond = std::max(FNewestSecond, Second(FHistory.At(FHistory.Count() - 1)));
    for (qsizetype i = 0; i < FHistory.Count(); ++i)
        if (Marked(FHistory.At(i)))
            Place(FHistory.At(i), false);
    for (const TEvent& event : std::as_const(FLogEvents))
        if (Marked(event))
            Place(event, true);
    if (FChart)
        FChart->RequestRedraw();
}

QList<TEvent> TEventMarks::EventsAt(int index) const {
    QList<TEvent> events;
    const auto [from, to] = FByIndex.equal_range(index);
    for (auto at = from; at != to; ++at)
        if (!at->second.FromLog)
            events.append(at->second.Event);
    // A log saved in this session and read back brings the history's events again.
    const qsizetype fromHistory = events.size();
    for (auto at = from; at != to; ++at)
        if (at->second.FromLog &&
            std::none_of(events.begin(), events.begin() + fromHistory,
                         [&](const TEvent& held) { return SameEvent(held, at->second.Event); }))
            events.append(at->second.Event);
    std::stable_sort(events.begin(), events.end(), Earlier);
    return events;
}

int TEventMarks::MarkNear(double x, double reach) const {
    if (!FChart || FByIndex.empty())
        return -1;
    const QCPAxis& axis = *FChart->xAxis;
    const double key = axis.pixelToCoord(x);
    const auto distance = [&](int index) { return std::abs(axis.coordToPixel(index) - x); };
    int best = -1;
    const auto after = FByIndex.lower_bound(int(std::ceil(std::clamp(key, -1.0, 1e9))));
    if (after != FByIndex.end() && distance(after->first) <= reach)
        best = after->first;
    if (after != FByIndex.begin()) {
        const int before = std::prev(after)->first;
        if (distance(before) <= reach && (best < 0 || distance(before) <= distance(best)))
            best = before;
    }
    return best;
}

QList<TChartMarks::TLine> TEventMarks::MarkLines(int index) const {
    QList<TLine> lines;
    const QList<TEvent> events = EventsAt(index);
    const qsizetype hidden = std::max<qsizetype>(0, events.size() - kShownAtOnce);
    if (hidden > 0) {
        const QColor text = FChart ? FChart->palette().color(QPalette::Text) : QColor(Qt::black);
        lines.append({hidden == 1 ? QString::fromUtf8("… 1 tidigare händelse")
                                  : QString::fromUtf8("… %1 tidigare händelser").arg(hidden),
                      text});
    }
    for (qsizetype i = hidden; i < events.size(); ++i) {
        const TEvent& event = events[i];
        QString text = event.Text;
        if (text.size() > kLongestText)
            text = text.left(kLongestText - 1) + QChar(0x2026);
        lines.append({event.Time.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("  ") + text,
                      Colour(event.Type)});
    }
    return lines;
}
