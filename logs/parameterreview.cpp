/*
 * Works out what loading a parameter file would do before any point changes. For each key it reads
 * the file's text, computes the value, and classes the row as changing, unchanged or falling back
 * to a default. Applying the rows then sets only the keys present in the file. ParameterFileLines
 * builds a file of the current values from a log header.
 */
#include "parameterreview.h"

#include "inifile.h"
#include "logfile.h"
#include "numbertext.h"
#include "parameterfile.h"
#include "tprocessimage.h"
#include "tzuio.h"

#include <algorithm>

QString TParameterRow::StateText() const {
    switch (State) {
    case TState::Changes:
        return QString::fromUtf8("ändras");
    case TState::Unchanged:
        return QString::fromUtf8("oförändrad");
    case TState::MissingDefault:
        return QString::fromUtf8("saknas i filen – standardvärde");
    case TState::UnreadableDefault:
        return QString::fromUtf8("oläsligt värde – standardvärde");
    }
    return QString();
}

bool TParameterRow::Highlighted() const {
    return State == TState::MissingDefault || State == TState::UnreadableDefault;
}

namespace {

// Whether the key's text gives a value of its own; otherwise the key's
// default is used (the same rules as ParameterValue).
bool Readable(const ParameterKey& key, const TZuIO& point, const QString& text,
              const QLocale& locale) {
    // Raw keys must parse as integers. Other keys must parse as numbers in the locale and convert
    // back to a raw value.
    if (key.Form == ParameterForm::Raw)
        return ParseParameterInteger(text).has_value();
    const std::optional<double> shown = ParseNumber(text, locale);
    return shown && point.RawFromShown(*shown).has_value();
}

} // namespace

QList<TParameterRow> ReviewParameters(const QByteArray& fileBytes, const TProcessImage& image,
                                      const QLocale& locale) {
    const TIniFile file(fileBytes);
    const QString section = QStringLiteral("Parametrar");
    QList<TParameterRow> rows;
    for (const ParameterKey& key : ParameterKeys()) {
        TParameterRow row;
        row.Key = &key;
        row.Point = &ParameterPoint(image, key);
        row.FileText = file.Value(section, QLatin1String(key.Key));
        // A key absent from the file keeps the point's own value and the Unchanged state.
        row.Value = row.Point->Value();
        if (row.FileText) {
            row.Value = ParameterValue(key, *row.Point, *row.FileText, locale);
            // Only the low 16 bits are compared. For example, a file value of -1 gives 0xFFFF,
            // which compares equal to a point holding 65535.
            const bool changes = (row.Value & 0xFFFF) != row.Point->Value();
            row.State = changes ? TParameterRow::TState::Changes : TParameterRow::TState::Unchanged;
            // A blank or unreadable text overrides Changes or Unchanged, so a defaulted row is
            // marked even when its default differs from the point.
            if (row.FileText->trimmed().isEmpty())
                row.State = TParameterRow::TState::MissingDefault;
            else if (!Readable(key, *row.Point, *row.FileText, locale))
                row.State = TParameterRow::TState::UnreadableDefault;
        }
        rows.append(row);
    }
    return rows;
}

bool AnyKeyPresent(const QList<TParameterRow>& rows) {
    return std::any_of(rows.begin(), rows.end(),
                       [](const TParameterRow& row) { return row.FileText.has_value(); });
}

bool AnyChange(const QList<TParameterRow>& rows) {
    return std::any_of(rows.begin(), rows.end(), [](const TParameterRow& row) {
        // This is the same test as the Changes state, so a defaulted row whose default differs
        // from the point also counts as a change.
        return row.FileText && (row.Value & 0xFFFF) != row.Point->Value();
    });
}

void ApplyParameters(const QList<TParameterRow>& rows) {
    // Keys absent from the file are skipped, so their points keep their values.
    for (const TParameterRow& row : rows)
        if (row.FileText)
            row.Point->SetValue(row.Value);
}

QStringList ParameterFileLines(const TProcessImage& image, const QString& port,
                               const QDateTime& now, const QLocale& locale) {
    // A log header without its prefix: its date and version lines begin
    // with ";" and so are comments of the parameter file.
    QStringList lines = LoggHeaderLines(image, QString(), now, locale);
    // Once the title is at index 0, index 3 falls just after the first two lines of the log
    // header.
    lines.insert(0, QStringLiteral(";Glodrik parameterfil"));
    lines.insert(3, QStringLiteral(";Port:") + port);
    return lines;
}
