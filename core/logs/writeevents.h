#pragma once

#include "eventhistory.h"

#include <QDateTime>
#include <QHash>
#include <QString>


// Where a written value came from.
enum class TWriteSource {
    Inmatning,     // "inmatning": typed into a box
    Lampa,         // "lampa": a lamp clicked
    Parameterfil,  // "parameterfil": a parameter file loaded
    Aterstallning, // "återställning": a value put back
};

QString WriteSourceName(TWriteSource source);

// What " – svaret blev <text>" appends to a write whose reply differed.
QString ReplyDifferedSuffix(const QString& answeredText);
// Whether a write's text carries that suffix.
bool TellsReplyDiffered(QStringView text);

// Writes as events, once the controller has them: "T1: 9,97 → 10,03
// (inmatning)" when the controller answers the write, with " – svaret blev
// 10,10" and the flag when its reply held another value than the one
// written. A value set but not yet answered (typed while disconnected, or
// still waiting for its turn on the line) is no event: the controller may
// never get it. Texts are as the point's box shows them (TZuIO::ShownText),
// so that they compare alike.
class TWriteEvents {
public:
    explicit TWriteEvents(TEventHistory& history) : FHistory(history) {}

    // A value set for the controller. Set again before the answer, the write
    // still starts from the value shown before the first.
    void Written(const QString& caption, const QString& oldText, const QString& newText,
                 TWriteSource source);
    // The controller answered the latest write of the caption with this
    // value, at `when`: the event.
    void Answered(const QDateTime& when, const QString& caption, const QString& answeredText);
    // Whether a write of the caption waits for its answer.
    bool Waiting(const QString& caption) const { return FPending.contains(caption); }

private:
    struct TPending {
        QString Old;
        QString Asked;
        TWriteSource Source;
    };

    TEventHistory& FHistory;
    QHash<QString, TPending> FPending; // by caption
};
