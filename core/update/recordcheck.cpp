/*
 * Judges a program file before it is sent. CheckHexRecord checks one line's digits, length, type
 * and checksum. CheckProgramLines applies it to each line the record filter passes and tracks the
 * end-of-file record. ProgramFaultMessage words the first fault for the user.
 */
#include "recordcheck.h"

#include "programfile.h"
#include "tzuiolist.h"

namespace {

constexpr int kEndOfFileType = 0x01;
constexpr int kLastType = 0x05; // start linear address

// The value of the byte written as the two digits at `position`.
int ByteAt(QByteArrayView digits, qsizetype position) {
    // The optional is dereferenced unchecked, so callers use this only after every digit has
    // passed HexWord.
    return *HexWord(digits.sliced(position, 2));
}

QString FaultText(TRecordFault fault) {
    switch (fault) {
    case TRecordFault::NoColon:
        return QStringLiteral("saknar kolon");
    case TRecordFault::NotHex:
        return QString::fromUtf8("tecken som inte är hexadecimala");
    case TRecordFault::WrongLength:
        return QString::fromUtf8("fel längd");
    case TRecordFault::UnknownType:
        return QString::fromUtf8("okänd posttyp");
    case TRecordFault::WrongChecksum:
        return QStringLiteral("fel kontrollsumma");
    case TRecordFault::AfterEnd:
        return QString::fromUtf8("post efter slutposten");
    case TRecordFault::None:
        break;
    }
    return QString();
}

} // namespace

TRecordFault CheckHexRecord(QByteArrayView line) {
    if (line.isEmpty() || line[0] != ':')
        return TRecordFault::NoColon;
    const QByteArrayView digits = line.sliced(1);
    for (const char c : digits)
        if (!HexWord(QByteArrayView(&c, 1)))
            return TRecordFault::NotHex;
    // Count, address (two bytes), type and checksum, and the data between.
    if (digits.size() < 10 || digits.size() != 10 + 2 * ByteAt(digits, 0))
        return TRecordFault::WrongLength;
    // Position 6 holds the type, after two count digits and four address digits; ":00000001FF" has
    // 10 digits for count 0 and type 01.
    if (ByteAt(digits, 6) > kLastType)
        return TRecordFault::UnknownType;
    int sum = 0;
    // The length check leaves an even number of digits, so every pair is whole.
    for (qsizetype i = 0; i < digits.size(); i += 2)
        sum += ByteAt(digits, i);
    // With the checksum included, ":00000001FF" sums 0x01 + 0xFF = 0x100, whose low byte is 0.
    if ((sum & 0xFF) != 0)
        return TRecordFault::WrongChecksum;
    return TRecordFault::None;
}

std::optional<TProgramFault> CheckProgramLines(const QList<QByteArray>& lines, int addressLimit) {
    bool end = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!IsProgramRecord(lines[i], addressLimit))
            continue;
        if (end)
            return TProgramFault{int(i + 1), TRecordFault::AfterEnd};
        const TRecordFault fault = CheckHexRecord(lines[i]);
        if (fault != TRecordFault::None)
            return TProgramFault{int(i + 1), fault};
        // This can only become true once, because any later filtered line returns AfterEnd; the
        // end record must therefore be the last line sent.
        end = ByteAt(QByteArrayView(lines[i]).sliced(1), 6) == kEndOfFileType;
    }
    if (!end)
        return TProgramFault{};
    return std::nullopt;
}

QString ProgramFaultMessage(const TProgramFault& fault) {
    if (fault.Line == 0)
        return QStringLiteral("Programfilen saknar slutpost.");
    return QString::fromUtf8("Programfilen är felaktig, rad %1: %2.")
        .arg(fault.Line)
        .arg(FaultText(fault.Fault));
}
