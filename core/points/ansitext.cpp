#include "ansitext.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <stdexcept>

namespace {

constexpr const char* kCodePage = "windows-1252";
constexpr char16_t kSubstitute = 0x1A;

// The code page agrees with ASCII, so text of ASCII alone (numbers, log
// rows) needs no converter: opening one costs more than most lines.
bool IsAscii(QByteArrayView bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}
bool IsAscii(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

QString FromAnsi(QByteArrayView bytes) {
    if (IsAscii(bytes))
        return QString::fromLatin1(bytes);
    QStringDecoder decoder(kCodePage);
    if (!decoder.isValid())
        throw std::runtime_error("Teckentabellen windows-1252 saknas");
    return decoder.decode(bytes);
}

QByteArray ToAnsi(QStringView text) {
    if (IsAscii(text))
        return text.toLatin1();
    QStringEncoder encoder(kCodePage);
    if (!encoder.isValid())
        throw std::runtime_error("Teckentabellen windows-1252 saknas");
    QByteArray bytes = encoder.encode(text);
    // The converter puts the control character SUB where the code page
    // lacks a character; a reader of the file sees '?' there instead.
    if (!text.contains(QChar(kSubstitute)))
        bytes.replace(char(kSubstitute), '?');
    return bytes;
}

QByteArray ToAnsiLine(QStringView text) {
    QByteArray bytes = ToAnsi(text);
    for (char& c : bytes) {
        if (uchar(c) < 0x20 || uchar(c) == 0x7F)
            c = '?';
    }
    return bytes;
}
