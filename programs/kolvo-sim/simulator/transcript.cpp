/*
 * Keeps a timestamped text log of line traffic. EscapeBytes makes raw bytes printable inside
 * quotes, and Line prefixes them with the time and a direction word. Log and Note append to the
 * file that Open created; while it is not open they write nothing.
 */
#include "transcript.h"

// Trace: bytes 'R', CR, 0x07 become "R\r\x07" in quotes. The unsigned copy makes bytes 0x80 to
// 0xFF print as \x80 to \xFF rather than as negative numbers. DEL (0x7F) also takes the \x form.
QByteArray EscapeBytes(const QByteArray& bytes) {
    QByteArray text("\"");
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\r':
            text += "\\r";
            break;
        case '\n':
            text += "\\n";
            break;
        case '\t':
            text += "\\t";
            break;
        case '"':
            text += "\\\"";
            break;
        case '\\':
            text += "\\\\";
            break;
        default:
            if (byte >= 0x20 && byte < 0x7F) {
                text += c;
            } else {
                text += "\\x";
                // Padded to two digits in upper case: 7 gives 07, 171 gives AB.
                text += QByteArray::number(byte, 16).rightJustified(2, '0').toUpper();
            }
        }
    }
    text += '"';
    return text;
}

bool Transcript::Open(const QString& path, QString& error) {
    FFile.setFileName(path);
    // Truncate drops an earlier transcript; Unbuffered sends each write to the file at once.
    if (!FFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        error = QStringLiteral("cannot write the transcript %1: %2").arg(path, FFile.errorString());
        return false;
    }
    return true;
}

QByteArray Transcript::Line(double seconds, const char* direction, const QByteArray& bytes) {
    // Six decimals give microseconds, e.g. 12.3456789 is written 12.345679.
    return QByteArray::number(seconds, 'f', 6) + ' ' + direction + ' ' + EscapeBytes(bytes) + '\n';
}

void Transcript::Log(double seconds, const char* direction, const QByteArray& bytes) {
    // With no file open logging does nothing, so callers need not check IsOpen first.
    if (FFile.isOpen())
        FFile.write(Line(seconds, direction, bytes));
}

void Transcript::Note(double seconds, const QByteArray& text) {
    if (FFile.isOpen())
        FFile.write(QByteArray::number(seconds, 'f', 6) + ' ' + text + '\n');
}
