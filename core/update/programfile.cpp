/*
 * Reads a program file into lines and picks out the lines to send. ReadProgramFile checks the
 * path, reads the bytes and splits them with SplitProgramLines. IsProgramRecord filters the
 * resulting lines, and MakeHexRecord builds records in the format those lines hold.
 */
#include "programfile.h"

#include "safefile.h"
#include "tzuiolist.h"

#include <QFile>

#include <stdexcept>

QList<QByteArray> SplitProgramLines(QByteArrayView text) {
    const qsizetype nul = text.indexOf('\0');
    if (nul >= 0)
        text = text.first(nul);
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n')
            continue;
        lines.append(text.sliced(start, i - start).toByteArray());
        // A CR directly followed by LF is one line end, so "A\r\n\nB" gives "A", "" and "B", and a
        // trailing "A\r\n" gives only "A".
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.sliced(start).toByteArray());
    return lines;
}

QList<QByteArray> ReadProgramFile(const QString& path) {
    // A controller's program is some hundred kilobytes of records; a FIFO
    // or a device (which would block or never end) is refused.
    constexpr qint64 kMaxBytes = 16 << 20;
    RequireRegularFile(path);
    QFile file(path);
    const auto systemError = [&] { return QStringLiteral("%1: %2").arg(path, file.errorString()); };
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(systemError().toStdString());
    // The open above turns an unreadable file into its path and QFile's error text; the limit is
    // 16 << 20, or 16,777,216 bytes.
    return SplitProgramLines(ReadWholeFile(path, kMaxBytes, systemError()));
}

bool IsProgramRecord(QByteArrayView line, int addressLimit) {
    if (line.size() < 8 || line[0] != ':')
        return false;
    // The four characters after the colon and the count digits; no value from HexWord, or a value
    // at or above the limit, keeps the line back.
    const std::optional<int> address = HexWord(line.sliced(3, 4));
    return address && *address < addressLimit;
}

QByteArray MakeHexRecord(int address, int type, const QByteArray& data) {
    QByteArray bytes;
    bytes += char(data.size());
    bytes += char((address >> 8) & 0xFF);
    bytes += char(address & 0xFF);
    bytes += char(type);
    bytes += data;
    int sum = 0;
    for (char b : bytes)
        sum += static_cast<unsigned char>(b);
    // The checksum brings the byte sum to 0 modulo 256: address 0x10, type 0, data {0x01} sum to
    // 0x12, giving checksum 0xEE and ":0100100001EE".
    bytes += char((-sum) & 0xFF);
    return ':' + bytes.toHex().toUpper();
}
