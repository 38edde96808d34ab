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
        EmptyDefault,     // the key is there without a value: the default is used
        UnreadableDefault // the key's value is not a number: the default is used
    };

    const ParameterKey* Key = nullptr;
    TZuIO* Point = nullptr;
    std::optional<QString> FileText; // none: the key is not in the file
    int Value = 0;                   // what SetValue is given
    TState State = TState::Unchanged;
    // The file's number is one the point holds as it is; otherwise only its
    // low 16 bits go to the controller.
    bool Fits = true;
    // To be written: chosen by the user among the rows that change. A
    // changing counter starts unchosen, every other changing row chosen.
    bool Write = false;

    // The file sets the point to another value than it holds.
    bool Changes() const;
    // The value as the point's box shows it once the controller has answered
    // the write: the low 16 bits that go out, in the point's form.
    QString GivesText() const;
    // The text for the state column: "ändras", "oförändrad", ...
    QString StateText() const;
    // The state is one the user should look at twice (a default used, or a
    // number the point does not hold).
    bool Highlighted() const;
};

// One row per parameter key, in table order.
QList<TParameterRow> ReviewParameters(const QByteArray& fileBytes, const TProcessImage& image,
                                      const QLocale& locale);

// Whether the file gives any key at all, and whether it changes any point.
bool AnyKeyPresent(const QList<TParameterRow>& rows);
bool AnyChange(const QList<TParameterRow>& rows);

// Sets the points of the rows to be written, in table order, with SetValue.
// With every changing row chosen, the same points get the same values in the
// same order as loading the file directly (the rows that do not change
// would write nothing).
void ApplyParameters(const QList<TParameterRow>& rows);
// Chooses every changing row, or none.
void ChooseAll(QList<TParameterRow>& rows, bool write);

// A parameter file of the points' values: comment lines with the date and
// time, the controller's program version and the port, then the section
// "[Parametrar]" and one "key = value" line per key, with the values of a
// log header's snapshot.
QStringList ParameterFileLines(const TProcessImage& image, const QString& port,
                               const QDateTime& now, const QLocale& locale);
