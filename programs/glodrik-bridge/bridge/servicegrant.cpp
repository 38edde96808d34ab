/*
 * Turns a grant's duration text such as "90m" into seconds, and sets the grant's end to now plus
 * those seconds, or to none.
 */
#include "servicegrant.h"

#include "numbertext.h"

std::optional<qint64> TServiceGrant::ParseDuration(const QString& text) {
    if (text == u"0")
        return 0;
    if (text.size() < 2)
        return std::nullopt;
    qint64 unit = 0;
    switch (text.back().unicode()) {
    case u's':
        unit = 1;
        break;
    case u'm':
        unit = 60;
        break;
    case u'h':
        unit = 3600;
        break;
    case u'd':
        unit = 86400;
        break;
    default:
        return std::nullopt;
    }
    const std::optional<std::uint64_t> count =
        ParseDigits(QStringView(text).chopped(1), 10, std::uint64_t(kLongestSeconds));
    // The product check refuses "8d": 8 × 86400 = 691200, beyond 604800; a zero count such as "0h"
    // passes as 0.
    if (!count || qint64(*count) * unit > kLongestSeconds)
        return std::nullopt;
    return qint64(*count) * unit;
}

void TServiceGrant::Give(qint64 seconds, const QDateTime& now) {
    FUntil = seconds > 0 ? now.addSecs(seconds) : QDateTime();
}
