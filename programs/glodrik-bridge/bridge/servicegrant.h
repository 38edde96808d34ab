#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The owner's grant of a service session: until when a technician may
// connect to the service port. None at the start: a grant is given anew
// after every start of the service.
class TServiceGrant {
public:
    // The longest grant: a week.
    static constexpr qint64 kLongestSeconds = 7 * 24 * 3600;

    // A duration as the command line and the control socket write it:
    // digits and a unit, "2h", "90m", "45s", "1d"; "0" ends a grant. None
    // for anything else or beyond kLongestSeconds.
    static std::optional<qint64> ParseDuration(const QString& text);

    // Grants from `now` for `seconds`; 0 ends the grant.
    void Give(qint64 seconds, const QDateTime& now);
    void End() { FUntil = QDateTime(); }
    bool Active(const QDateTime& now) const { return FUntil.isValid() && now < FUntil; }
    // Whether a grant was given and has run out (as against none given).
    bool Expired(const QDateTime& now) const { return FUntil.isValid() && now >= FUntil; }
    // Invalid without a grant.
    QDateTime Until() const { return FUntil; }

private:
    QDateTime FUntil;
};
