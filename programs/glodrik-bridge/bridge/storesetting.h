#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>

class TCounterKeeper;
class TOwnerCounters;

// "Pellets i förrådet" set from Home Assistant, by the rules of a remote
// write: not retained, a plain number within 0..max, not within
// kQuietSeconds of the last one set, one result {"ok", "value", "reason"}
// and one line of the audit each. The value is kept at once (written to
// the counter file), and the store counts down from it.
class TStoreSetting {
public:
    using TClock = std::function<QDateTime()>;
    using TResult = std::function<void(const QByteArray& json)>;
    using TAudit = std::function<void(const QString& line)>;

    static constexpr int kQuietSeconds = 10;

    TStoreSetting(double maxKg, TOwnerCounters& counters, TCounterKeeper& keeper, TResult result,
                  TAudit audit, TClock clock = {});

    void Command(const QByteArray& payload, bool retained);

private:
    double FMaxKg;
    TOwnerCounters& FCounters;
    TCounterKeeper& FKeeper;
    TResult FResult;
    TAudit FAudit;
    TClock FClock;
    QDateTime FLastSet;
};
