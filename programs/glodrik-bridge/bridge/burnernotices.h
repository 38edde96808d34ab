#pragma once

#include <QString>

#include <chrono>
#include <optional>

class TNotifier;
struct TEvent;

// What is worth a notice to the owner, and its words: an alarm lit or
// cleared, a failed start, the controller silent for long, the store low,
// time to clean, the service started again after a crash.
class TBurnerNotices {
public:
    using TClock = std::chrono::steady_clock;

    TBurnerNotices(TNotifier& notifier, std::chrono::minutes silentLimit)
        : FNotifier(notifier), FSilentLimit(silentLimit) {}

    // An event of the history.
    void Event(const TEvent& event);
    // Once a second: whether the controller answers, and the store's and
    // the cleaning's states (none where not kept); a notice when one turns.
    void Tick(TClock::time_point now, bool answering, std::optional<bool> storeLow,
              std::optional<bool> cleanDue, double storeKg, double sinceCleaningKg);
    // The service did not stop cleanly last time.
    void StartedAfterCrash();

private:
    TNotifier& FNotifier;
    std::chrono::minutes FSilentLimit;
    std::optional<TClock::time_point> FSilentSince;
    bool FSilentTold = false;
    bool FStoreLow = false;
    bool FCleanDue = false;
};
