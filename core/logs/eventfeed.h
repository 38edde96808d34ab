#pragma once

#include "alarmwatch.h"
#include "burnerstatistics.h"
#include "burnerwatch.h"
#include "eventhistory.h"
#include "writeevents.h"

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <functional>

class TZuIO;

// The one object the owner of the link feeds: the window, or a program
// without one. It is told of the link's changes, handed every point the
// point list decodes (TZuIOList::OnRead), told of writes and their replies
// and of program updates, and writes the events into the history and the
// burner's figures into the statistics. The clock gives each event its time.
class TEventFeed {
public:
    using TClock = std::function<QDateTime()>;

    // Without a clock, the local time of the system.
    TEventFeed(TEventHistory& history, TBurnerStatistics& statistics, TClock clock = {});

    // --- The link ---
    // The port is open: "Ansluten till <port>". The reads after it are a baseline.
    void Connected(const QString& portName);
    // The user switched the link off: "Frånkopplad".
    void SwitchedOff();
    // The line failed and the link ended: "Förbindelsen bröts".
    void LineLost();
    // No reply for a while on a connected link, and the first reply after it.
    void SilenceBegun();
    void SilenceEnded();
    bool IsConnected() const { return FConnected; }

    // --- Reads: a point the controller just answered ---
    void Read(const TZuIO& point);
    void Read(QStringView title, int value);

    // --- Writes: an event once the controller answered ---
    // A value set for the controller, texts as the point's box shows them.
    // It waits for its answer across the link's changes, as its write does.
    void Written(const QString& caption, const QString& oldText, const QString& newText,
                 TWriteSource source);
    // The controller answered the write: the value now in the point's box.
    void WriteAnswered(const QString& caption, const QString& answeredText);
    bool WriteWaiting(const QString& caption) const { return FWrites.Waiting(caption); }

    // --- A program update: "Styrprogram <file>: <result>" ---
    void ProgramUpdated(const QString& fileName, const QString& result);

    const TBurnerWatch& Burner() const { return FBurner; }

private:
    void Add(TEventType type, const QString& text);
    // The link ended: nothing read before counts for what comes after.
    void Ended(const QString& text);

    TEventHistory& FHistory;
    TClock FClock;
    TAlarmWatch FAlarms;
    TBurnerWatch FBurner;
    TWriteEvents FWrites;
    bool FConnected = false;
    bool FSilent = false;
};
