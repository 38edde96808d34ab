#pragma once

#include "eventhistory.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <cstdint>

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

// Writes as events: "T1: 9,97 → 10,03 (inmatning)" when the value is set,
// amended with " – svaret blev 10,10" and the flag when the controller
// answers the write with another value than the one written. Texts are as
// the point's box shows them (TZuIO::ShownText), so that they compare alike.
class TWriteEvents {
public:
    explicit TWriteEvents(TEventHistory& history) : FHistory(history) {}

    void Written(const QDateTime& when, const QString& caption, const QString& oldText,
                 const QString& newText, TWriteSource source);
    // The controller answered the latest write of the caption with this value.
    void Answered(const QString& caption, const QString& answeredText);
    // No write waits for its reply any more (the link went off).
    void Forget() { FPending.clear(); }

private:
    struct TPending {
        std::uint64_t Id;
        QString Text;
        QString Asked;
    };

    TEventHistory& FHistory;
    QHash<QString, TPending> FPending; // by caption
};
