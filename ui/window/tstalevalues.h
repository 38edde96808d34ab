#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>
#include <vector>

class QDateTime;
class QWidget;
class TProcessImage;
class TValueLooks;
class TZuIO;

// Shows which values are live. When the link goes off (switched off or the
// line lost) and while the controller is silent, every box and lamp of a
// point read before shows that its value is the last one read, and since
// when ("Senast läst HH:MM:SS"), until the next reply for that point. The
// values themselves stay as they are.
class TStaleValues {
public:
    TStaleValues(const TProcessImage& image, TValueLooks& looks);

    // A reply gave the point its value: live again. Cheap, as it runs for
    // every reply.
    void Read(TZuIO& point);
    // Every value read so far is the last one read.
    void AllStale();

    bool Stale(const TZuIO& point) const;
    static QString Tip(const QDateTime& lastRead);

private:
    using Clock = std::chrono::steady_clock;
    struct TEntry {
        QList<QWidget*> Controls; // the box and the lamps of the point's bits
        std::optional<Clock::time_point> LastRead;
        bool Stale = false;
    };
    void Show(TEntry& entry, const QString& tip);

    TValueLooks& FLooks;
    QHash<const TZuIO*, int> FIndex;
    std::vector<TEntry> FEntries;
};
