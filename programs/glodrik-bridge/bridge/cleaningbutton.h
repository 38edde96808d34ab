#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class TCounterKeeper;
class TOwnerCounters;

// The button "Sotad" in Home Assistant: the pellets since the last cleaning
// begin again at 0, kept in the counter file at once. A retained press, or
// any payload but PRESS, is refused; each press gets a result {"ok",
// "reason", "value"} (the kg since cleaning) and a line of the audit.
class TCleaningButton {
public:
    using TResult = std::function<void(const QByteArray& json)>;
    using TAudit = std::function<void(const QString& line)>;

    TCleaningButton(TOwnerCounters& counters, TCounterKeeper& keeper, TResult result, TAudit audit)
        : FCounters(counters), FKeeper(keeper), FResult(std::move(result)),
          FAudit(std::move(audit)) {}

    void Press(const QByteArray& payload, bool retained);

private:
    TOwnerCounters& FCounters;
    TCounterKeeper& FKeeper;
    TResult FResult;
    TAudit FAudit;
};
