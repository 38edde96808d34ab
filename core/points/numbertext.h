#pragma once

#include <QLocale>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

// The one number format of the program, for every number it shows, writes to
// a file or reads back: general format with up to 15 significant digits, the
// locale's decimal separator, no thousands separator, no trailing zeros, and
// exponent form ("1E-6", "1,5E20") only below 0.00001 or from 16 integer
// digits on. The minus sign is always '-'.
QString FormatNumber(double value, const QLocale& locale = QLocale());

// Reads a number in the locale's notation: optional blanks around it, an
// optional sign, digits with an optional fraction after the locale's decimal
// separator, an optional exponent ("E" or "e", optional sign, digits).
// Anything else - empty text, blanks inside, a thousands separator, the other
// decimal separator, trailing characters, a number beyond the range of a
// double - gives no value.
std::optional<double> ParseNumber(QStringView text, const QLocale& locale = QLocale());

// The signs a locale writes numbers with, looked up once: asking the locale
// for them costs more than reading a short number, and a log file is
// millions of numbers in one locale.
struct TNumberSigns {
    explicit TNumberSigns(const QLocale& locale = QLocale());
    QString DecimalPoint;
    QString NegativeSign;
    QString PositiveSign;
};
std::optional<double> ParseNumber(QStringView text, const TNumberSigns& signs);

// Whether a character is a blank or a tab, and the text without those at
// either end: the blanks that number and configuration texts may have
// around them.
bool IsBlank(QChar c);
QStringView WithoutBlanks(QStringView text);

// The value of plain digits in a base up to 16 (either case): none for an
// empty text, any other character (no sign, blank or prefix), a digit the
// base lacks, or a value above `limit` (checked as the digits come, so any
// length is safe).
std::optional<std::uint64_t> ParseDigits(QStringView digits, int base, std::uint64_t limit);
