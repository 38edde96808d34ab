/*
 * Turns the history's events and a once-a-second look at the controller, the store and the
 * cleaning into notices. The silence, store and cleaning notices each go out once when their state
 * turns, and the flags kept between ticks remember what was already told.
 */
#include "burnernotices.h"

#include "eventhistory.h"
#include "eventkinds.h"
#include "notifier.h"

void TBurnerNotices::Event(const TEvent& event) {
    const QString kind = EventKinds::Of(event);
    // An alarm's key is its kind joined to the text after the first ": " (section from 1 to the
    // end), so each alarm gets a key of its own. For example, "X: Flue hot" gives "alarm_lit:Flue
    // hot".
    if (kind == u"alarm_lit" || kind == u"alarm_cleared")
        FNotifier.Notify(kind + u':' + event.Text.section(QStringLiteral(": "), 1), event.Text);
    else if (kind == u"failed_start")
        FNotifier.Notify(kind, event.Text);
}

void TBurnerNotices::Tick(TClock::time_point now, bool answering, std::optional<bool> storeLow,
                          std::optional<bool> cleanDue, double storeKg, double sinceCleaningKg) {
    // An answer ends the silence, so the next silence is timed afresh and told again.
    if (answering) {
        FSilentSince.reset();
        FSilentTold = false;
    } else {
        // The silence is timed from the first tick that finds no answer.
        if (!FSilentSince)
            FSilentSince = now;
        // Told once per silence, at the first tick at least FSilentLimit after it began. With a
        // limit of 30 minutes and silence from t, one notice goes out at the tick at or after t +
        // 30 min.
        if (!FSilentTold && now - *FSilentSince >= FSilentLimit) {
            FSilentTold = true;
            FNotifier.Notify(QStringLiteral("silent"),
                             QString::fromUtf8("Styrsystemet har inte svarat på %1 minuter")
                                 .arg(FSilentLimit.count()));
        }
    }
    // Only the turn from not low to low is told. An unknown state counts as not low, so unknown
    // and then low again gives a new notice.
    if (storeLow && *storeLow && !FStoreLow)
        FNotifier.Notify(QStringLiteral("store_low"),
                         QString::fromUtf8("Lite pellets: %1 kg kvar i förrådet")
                             .arg(QString::number(storeKg, 'f', 1)));
    FStoreLow = storeLow.value_or(false);
    // The same rule as the store: a notice only on the turn to due.
    if (cleanDue && *cleanDue && !FCleanDue)
        FNotifier.Notify(QStringLiteral("clean"),
                         QString::fromUtf8("Dags att sota: %1 kg bränt sedan sotning")
                             .arg(QString::number(sinceCleaningKg, 'f', 1)));
    FCleanDue = cleanDue.value_or(false);
}

void TBurnerNotices::StartedAfterCrash() {
    FNotifier.Notify(QStringLiteral("crash"),
                     QString::fromUtf8("Tjänsten startade igen efter ett avbrott"));
}
