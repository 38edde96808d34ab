#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The program's 8-bit text is in the Windows-1252 code page: the controller's
// texts, log files, parameter files.
QString FromAnsi(QByteArrayView bytes);
// Characters that the code page lacks become '?'.
QByteArray ToAnsi(QStringView text);

// A line of text for a file: ToAnsi, with every control character (below
// 0x20, and DEL) made '?' as well, so that text from elsewhere (the
// controller's version, a pasted note) cannot end a line, end the text or
// hide the rest of it from a reader.
QByteArray ToAnsiLine(QStringView text);
