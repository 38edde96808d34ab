#pragma once

#include <QStringList>

class QPlainTextEdit;

// The lines of a log's free-text field, as its file stores them: none for an
// empty field, and every character kept (a non-breaking space stays one).
QStringList FreeTextLines(const QPlainTextEdit& memo);

// Fills the field with the lines read from a file. A field of exactly one
// empty line looks empty in the control, so it is remembered until the
// user changes the field, and is written again as that one line.
void SetFreeTextLines(QPlainTextEdit& memo, const QStringList& lines);
