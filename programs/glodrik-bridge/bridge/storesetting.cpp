/*
 * Handles a command that sets the store's kilograms. It refuses retained, non-numeric,
 * out-of-range or too-frequent payloads, then applies the value to the owner counters and flushes
 * them. It answers and audits with the written value before and after.
 */
#include "storesetting.h"

#include "counterkeeper.h"
#include "figuretopics.h"
#include "ownercounters.h"
#include "remotewrites.h"

#include <QLocale>

TStoreSetting::TStoreSetting(double maxKg, TOwnerCounters& counters, TCounterKeeper& keeper,
                             TResult result, TAudit audit, TClock clock)
    : FMaxKg(maxKg), FCounters(counters), FKeeper(keeper), FResult(std::move(result)),
      FAudit(std::move(audit)), FClock(std::move(clock)) {
    // Without a given clock, the current UTC time is used.
    if (!FClock)
        FClock = [] { return QDateTime::currentDateTimeUtc(); };
}

void TStoreSetting::Command(const QByteArray& payload, bool retained) {
    const QDateTime now = FClock();
    // Read before any change, so the audit can show the old value, or "-" when none was set.
    const double before = FKeeper.Written().StoreKg;
    const bool wasSet = FKeeper.Written().StoreSet;
    QString refusal;
    double kg = 0;
    if (retained) {
        refusal = QStringLiteral("retained command");
    } else if (!PlainNumber(payload)) {
        refusal = QStringLiteral("not a plain number");
    } else {
        // The C locale takes the dot as the decimal sign, whatever the system locale.
        kg = QLocale::c().toDouble(QString::fromLatin1(payload));
        if (kg < 0 || kg > FMaxKg)
            refusal = QStringLiteral("outside 0..%1").arg(FMaxKg);
        else if (FLastSet.isValid() && FLastSet.secsTo(now) < kQuietSeconds)
            refusal = QStringLiteral("set less than %1 s ago").arg(kQuietSeconds);
    }
    const bool ok = refusal.isEmpty();
    if (ok) {
        FCounters.SetStore(kg);
        // Written() is read after this flush for both the result and the audit.
        FKeeper.Flush();
        FLastSet = now;
    }
    const TOwnerCounts& counts = FKeeper.Written();
    FResult(
        CommandResult(ok, refusal, counts.StoreSet ? QJsonValue(counts.StoreKg) : QJsonValue()));
    const QString was = wasSet ? QString::number(before, 'f', 1) : QStringLiteral("-");
    // The payload is cut to 40 bytes in the audit line.
    FAudit(
        QStringLiteral("set %1 \"%2\": %3, value %4 kg")
            .arg(kStoreNumber, QString::fromUtf8(payload.left(40)),
                 ok ? QStringLiteral("ok (was %1)").arg(was)
                    : QStringLiteral("refused (%1)").arg(refusal),
                 counts.StoreSet ? QString::number(counts.StoreKg, 'f', 1) : QStringLiteral("-")));
}
