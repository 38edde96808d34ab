#pragma once

#include "parameterkeys.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

class TProcessImage;
class TZuIO;

// What loading a parameter file would do to one key's point, worked out
// before any point changes.
struct TParameterRow {
    enum class TState {
        Changes,          // the file gives another value than the point holds
        Unchanged,        // the same value, or the key is not in the file
        MissingDefault,   // the key is there without a value: the default is used
        UnreadableDefault // the key's value is not a number: the default is used
    };

    const ParameterKey* Key = nullptr;
    TZuIO* Point = nullptr;
    std::optional<QString> FileText; // none: the key is not in the file
    int Value = 0;                   // what SetValue is given
    TState State = TState::Unchanged;

    // The text for the state column: "ändras", "oförändrad", ...
    QString StateText() const;
    // The state is one the user should look at twice (a default used).
    bool Highlighted() const;
};

// One row per parameter key, in table order.
QList<TParameterRow> ReviewParameters(const QByteArray& fileBytes, const TProcessImage& image,
                                      const QLocale& locale);

// Whether the file gives any key at all, and whether it changes any point.
bool AnyKeyPresent(const QList<TParameterRow>& rows);
bool AnyChange(const QList<TParameterRow>& rows);

// Sets the points of the keys present, in table order, with SetValue: the
// same values in the same order as loading the file directly.
void ApplyParameters(const QList<TParameterRow>& rows);

// A parameter file of the points' values: comment lines with the date and
// time, the controller's program version and the port, then the section
// "[Parametrar]" and one "key = value" line per key, with the values of a
// log header's snapshot.
QStringList ParameterFileLines(const TProcessImage& image, const QString& port,
                               const QDateTime& now, const QLocale& locale);
