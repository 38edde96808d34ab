/*
 * Routes the link's changes, decoded reads, writes and program updates into the history through
 * three watchers built on that history. FConnected gates reads and endings, and FSilent gates the
 * silence events. Each start or end of the link resets the alarm and burner watchers, so earlier
 * reads are no baseline for later ones. Every event takes its time from FClock, which is asked
 * only when an event or a burner read needs a time.
 */
#include "eventfeed.h"

#include "tzuio.h"

#include <optional>

TEventFeed::TEventFeed(TEventHistory& history, TBurnerStatistics& statistics, TClock clock)
    : FHistory(history),
      FClock(clock ? std::move(clock) : [] { return QDateTime::currentDateTime(); }),
      FAlarms(history), FBurner(history, statistics), FWrites(history) {}

void TEventFeed::Add(TEventType type, const QString& text) {
    FHistory.Add(FClock(), type, text);
}

void TEventFeed::Connected(const QString& portName) {
    FConnected = true;
    FSilent = false;
    FAlarms.Reset();
    FBurner.Restart();
    Add(TEventType::Forbindelse, QString::fromUtf8("Ansluten till ") + portName);
}

void TEventFeed::Ended(const QString& text) {
    // A link that has already ended adds nothing, so a line loss followed by a switch-off gives
    // only one event.
    if (!FConnected)
        return;
    FConnected = false;
    FSilent = false;
    FAlarms.Reset();
    FBurner.Restart();
    Add(TEventType::Forbindelse, text);
}

void TEventFeed::SwitchedOff() {
    Ended(QString::fromUtf8("Frånkopplad"));
}

void TEventFeed::LineLost() {
    Ended(QString::fromUtf8("Förbindelsen bröts"));
}

void TEventFeed::SilenceBegun() {
    if (!FConnected || FSilent)
        return;
    FSilent = true;
    // What the burner did meanwhile was not seen: follow it afresh. The
    // alarms keep their baseline, as what differs later did change.
    FBurner.Restart();
    Add(TEventType::Forbindelse, QString::fromUtf8("Styrningen tyst"));
}

void TEventFeed::SilenceEnded() {
    if (!FConnected || !FSilent)
        return;
    FSilent = false;
    Add(TEventType::Forbindelse, QString::fromUtf8("Styrningen svarar igen"));
}

void TEventFeed::Read(const TZuIO& point) {
    Read(point.Title(), point.Value());
}

void TEventFeed::Read(QStringView title, int value) {
    // Reads before Connected or after an end are ignored, which keeps the watchers' baselines
    // empty.
    if (!FConnected)
        return;
    using TSignal = TBurnerWatch::TSignal;
    const bool alarms = title == u"LarmRegister";
    const bool counter = title == u"LarmCounter";
    std::optional<TSignal> signal;
    if (title == u"Inputs")
        signal = TSignal::Inputs;
    else if (title == u"Out1")
        signal = TSignal::Out1;
    else if (title == u"PortC")
        signal = TSignal::PortC;
    else if (title == u"TermoState")
        signal = TSignal::TermoState;
    // Most points tell nothing here, and the alarms only when they change:
    // they cost no look at the clock.
    if (alarms)
        FAlarms.Register(FClock, value);
    else if (counter)
        FAlarms.Counter(FClock, value);
    else if (signal)
        FBurner.Read(FClock(), *signal, value);
}

// This is not gated on FConnected and is given no time: the write waits in FWrites until
// WriteAnswered stamps it with the clock.
void TEventFeed::Written(const QString& caption, const QString& oldText, const QString& newText,
                         TWriteSource source) {
    FWrites.Written(caption, oldText, newText, source);
}

void TEventFeed::WriteAnswered(const QString& caption, const QString& answeredText) {
    FWrites.Answered(FClock(), caption, answeredText);
}

void TEventFeed::ProgramUpdated(const QString& fileName, const QString& result) {
    Add(TEventType::Program, QString::fromUtf8("Styrprogram %1: %2").arg(fileName, result));
}
