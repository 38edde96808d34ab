/*
 * Keeps, for each point shown by an edit box or bit lamps, those controls, the time of its last
 * read and whether it is shown stale, and hands the look itself to TValueLooks. Read marks one
 * point live on each reply, AllStale marks every point read before as stale, and Show is the one
 * place that sets Stale and the controls' look together.
 */
#include "tstalevalues.h"

#include "tled.h"
#include "tledlamp.h"
#include "tlineeditbox.h"
#include "tprocessimage.h"
#include "tvaluelooks.h"
#include "tzubit.h"
#include "tzuio.h"

#include <QDateTime>
#include <QLineEdit>

// Points with neither a box nor a lamp get no entry, so Read and Stale ignore them; FIndex holds
// each point's position in FEntries, which is only appended to here, so the positions stay valid.
TStaleValues::TStaleValues(const TProcessImage& image, TValueLooks& looks) : FLooks(looks) {
    for (TZuIO* point : image.Points()) {
        TEntry entry;
        if (QLineEdit* edit = TLineEditBox::LineEdit(*point))
            entry.Controls << edit;
        // The bit list is held locked while its lamps are collected.
        TThreadList<TZuBit>::Locked bits(point->Bits);
        for (TZuBit* bit : *bits)
            if (TLed* lamp = TLedLamp::LedOf(bit->Led()))
                entry.Controls << lamp;
        if (entry.Controls.isEmpty())
            continue;
        FIndex.insert(point, int(FEntries.size()));
        FEntries.push_back(std::move(entry));
    }
}

QString TStaleValues::Tip(const QDateTime& lastRead) {
    return QString::fromUtf8("Senast läst ") + lastRead.toString(QStringLiteral("HH:mm:ss"));
}

void TStaleValues::Read(TZuIO& point) {
    const auto index = FIndex.constFind(&point);
    if (index == FIndex.constEnd())
        return;
    TEntry& entry = FEntries[*index];
    // Stamped on every reply, even while live, so a later AllStale dates from the newest reading.
    entry.LastRead = Clock::now();
    if (entry.Stale)
        Show(entry, QString());
}

void TStaleValues::AllStale() {
    const Clock::time_point now = Clock::now();
    const QDateTime wallNow = QDateTime::currentDateTime();
    for (TEntry& entry : FEntries) {
        // A value never read is the window's own, not a reading.
        if (entry.Stale || !entry.LastRead)
            continue;
        // The steady clock measures how long ago, and the wall time is found by subtracting that
        // from now: a read 90000 ms ago at 12:01:30 gives "Senast läst 12:00:00".
        const auto ago =
            std::chrono::duration_cast<std::chrono::milliseconds>(now - *entry.LastRead);
        Show(entry, Tip(wallNow.addMSecs(-ago.count())));
    }
}

bool TStaleValues::Stale(const TZuIO& point) const {
    const auto index = FIndex.constFind(&point);
    return index != FIndex.constEnd() && FEntries[*index].Stale;
}

void TStaleValues::Show(TEntry& entry, const QString& tip) {
    entry.Stale = !tip.isEmpty();
    for (QWidget* control : entry.Controls)
        FLooks.SetStale(*control, tip);
}
