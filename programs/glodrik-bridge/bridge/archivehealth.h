#pragma once

#include "discovery.h"

#include <QString>

#include <chrono>
#include <functional>

// Whether the day files are being written, for the log and for Home
// Assistant. A failure (a full disk, a folder that may not be written) is
// logged when it begins or its reason changes, again at most once a minute
// while it lasts, and once when the files are written again; the state is
// "ok" or the failure's text.
class TArchiveHealth {
public:
    using TClock = std::chrono::steady_clock;
    using TLog = std::function<void(const QString& line)>;

    static constexpr std::chrono::seconds kRepeat{60};

    explicit TArchiveHealth(TLog log) : FLog(std::move(log)) {}

    void Failed(const QString& text, TClock::time_point now);
    void Written(TClock::time_point now);

    // A row has been tried since the start.
    bool Known() const { return FKnown; }
    bool Ok() const { return FError.isEmpty(); }
    // "ok", or why the files are not written.
    QString State() const;

    // The diagnostic sensor "arkiv" that shows State().
    static TFigureTopic Topic();

private:
    TLog FLog;
    QString FError;
    bool FKnown = false;
    TClock::time_point FSince;
    TClock::time_point FLogged;
};
