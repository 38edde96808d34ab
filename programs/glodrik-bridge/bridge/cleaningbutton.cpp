/*
 * Handles a press of the cleaning button. An accepted press zeroes the kg since cleaning and
 * flushes the counter file at once. The result and the audit line both give what the file then
 * holds, so a refused press gives the value unchanged.
 */
#include "cleaningbutton.h"

#include "counterkeeper.h"
#include "figuretopics.h"
#include "ownercounters.h"
#include "remotewrites.h"

void TCleaningButton::Press(const QByteArray& payload, bool retained) {
    // A retained message is refused whatever its payload, so a command left on the broker cannot
    // clean again on reconnect.
    const bool ok = !retained && payload == "PRESS";
    const QString reason = retained ? QStringLiteral("retained command")
                           : ok     ? QString()
                                    : QStringLiteral("not PRESS");
    if (ok) {
        FCounters.Cleaned();
        FKeeper.Flush();
    }
    // Taken from what was written, not from the live counts, so a failed flush is told as the
    // file's value.
    const double sinceCleaning = FKeeper.Written().SinceCleaningKg;
    FResult(CommandResult(ok, reason, sinceCleaning));
    // The payload is cut to 40 bytes so that a long one cannot flood the audit line.
    FAudit(QStringLiteral("set %1 \"%2\": %3%4, burnt since cleaning %5 kg")
               .arg(kCleanedButton, QString::fromUtf8(payload.left(40)),
                    ok ? QStringLiteral("ok") : QStringLiteral("refused"),
                    ok ? QString() : QStringLiteral(" (") + reason + u')')
               .arg(sinceCleaning, 0, 'f', 1));
}
