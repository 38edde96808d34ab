/*
 * Works out, for every parameter key, what loading a parameter file would do to its point, with
 * the same conversions as the direct load, so the changes can be shown and chosen before any point
 * is written. ReviewParameters builds the rows, ChooseAll and the Write flags choose among them,
 * and ApplyParameters writes the chosen ones. ParameterFileLines goes the other way: it writes a
 * file from the points' current values.
 */
#include "parameterreview.h"

#include "inifile.h"
#include "logfile.h"
#include "numbertext.h"
#include "parameterfile.h"
#include "tprocessimage.h"
#include "tzuio.h"

#include <algorithm>

bool TParameterRow::Changes() const {
    // Only the low 16 bits are compared, so a file value of 0x10001 (65537) against a point
    // holding 1 is no change.
    return FileText && (Value & 0xFFFF) != Point->Value();
}

QString TParameterRow::GivesText() const {
    return FileText ? Point->ShownText(Value & 0xFFFF) : QString();
}

QString TParameterRow::StateText() const {
    QString text;
    switch (State) {
    case TState::Changes:
        text = QString::fromUtf8("ändras");
        break;
    case TState::Unchanged:
        text = QString::fromUtf8("oförändrad");
        break;
    case TState::EmptyDefault:
        text = QString::fromUtf8("tomt värde – standardvärde");
        break;
    case TState::UnreadableDefault:
        text = QString::fromUtf8("oläsligt värde – standardvärde");
        break;
    }
    // Notes follow the state, so one row can show several.
    if (!Fits)
        text += QString::fromUtf8("; värdet ryms inte i punkten");
    if (Changes() && Key->Counter)
        text += QString::fromUtf8("; räknare – återställs normalt inte");
    return text;
}

bool TParameterRow::Highlighted() const {
    return State == TState::EmptyDefault || State == TState::UnreadableDefault || !Fits;
}

namespace {

// Whether the key's text gives a value of its own; otherwise the key's
// default is used (the same rules as ParameterValue).
bool Readable(const ParameterKey& key, const TZuIO& point, const QString& text,
              const QLocale& locale) {
    if (key.Form == ParameterForm::Raw)
        return ParseParameterInteger(text).has_value();
    const std::optional<double> shown = ParseNumber(text, locale);
    return shown && point.RawFromShown(*shown).has_value();
}

// Whether a readable text's number is one the point holds as it is.
bool Fits(const ParameterKey& key, const TZuIO& point, const QString& text, const QLocale& locale) {
    // Called only after Readable has returned true, so ParseParameterInteger and ParseNumber have
    // values here.
    if (key.Form == ParameterForm::Raw)
        return point.Holds(*ParseParameterInteger(text));
    return point.Holds(*point.WholeFromShown(*ParseNumber(text, locale)));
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
        // Starts as the point's own value, so a key absent from the file shows no change.
        row.Value = row.Point->Value();
        if (row.FileText) {
            row.Value = ParameterValue(key, *row.Point, *row.FileText, locale);
            // Changes is judged first. An empty or unreadable text then overrides it, so a row
            // given a default reports that state even when the default changes the point.
            row.State =
                row.Changes() ? TParameterRow::TState::Changes : TParameterRow::TState::Unchanged;
            // Blank text is checked before readability, so it reads as empty rather than
            // unreadable; Fits is judged only for a readable text.
            if (row.FileText->trimmed().isEmpty())
                row.State = TParameterRow::TState::EmptyDefault;
            else if (!Readable(key, *row.Point, *row.FileText, locale))
                row.State = TParameterRow::TState::UnreadableDefault;
            else
                row.Fits = Fits(key, *row.Point, *row.FileText, locale);
            // Changing counters start unchosen, other changing rows start chosen, and unchanged
            // rows are never chosen.
            row.Write = row.Changes() && !key.Counter;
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
    return std::any_of(rows.begin(), rows.end(),
                       [](const TParameterRow& row) { return row.Changes(); });
}

void ApplyParameters(const QList<TParameterRow>& rows) {
    // Changes reads the point live, so a row whose point already holds the value since the review
    // writes nothing.
    for (const TParameterRow& row : rows)
        if (row.Write && row.Changes())
            row.Point->SetValue(row.Value);
}

void ChooseAll(QList<TParameterRow>& rows, bool write) {
    for (TParameterRow& row : rows)
        row.Write = write && row.Changes();
}

QStringList ParameterFileLines(const TProcessImage& image, const QString& port,
                               const QDateTime& now, const QLocale& locale) {
    // A log header without its prefix: its date and version lines begin
    // with ";" and so are comments of the parameter file.
    QStringList lines = LoggHeaderLines(image, QString(), now, locale);
    // Inserted at 0 and then at 3, so the port line comes after this title and the header's first
    // two lines.
    lines.insert(0, QStringLiteral(";Glodrik parameterfil"));
    lines.insert(3, QStringLiteral(";Port:") + port);
    return lines;
}
