// Program files of any content, split into lines and passed through the
// record filter and the check before sending, as the download does. Lines
// never hold a line end or run past the text; a line the filter passes is a
// record below the limit. Every line is judged as a record as an
// independent decoding judges it. A file the check accepts is one whose
// every sent line is a sound Intel HEX record, one of them the end record;
// a refused file names the first sent line that is not, or no line when
// the end record is missing.

#include "fuzzsupport.h"
#include "programfile.h"
#include "recordcheck.h"

#include <cstdint>
#include <optional>

namespace {

// The fault of a line taken as a record, found by decoding it whole.
TRecordFault Judge(const QByteArray& line) {
    if (!line.startsWith(':'))
        return TRecordFault::NoColon;
    const QByteArray digits = line.mid(1);
    for (const char c : digits)
        if (!QByteArrayView("0123456789ABCDEFabcdef").contains(c))
            return TRecordFault::NotHex;
    const QByteArray bytes = QByteArray::fromHex(digits);
    if (digits.size() % 2 != 0 || bytes.size() < 5 ||
        bytes.size() != 5 + static_cast<unsigned char>(bytes[0]))
        return TRecordFault::WrongLength;
    if (static_cast<unsigned char>(bytes[3]) > 5)
        return TRecordFault::UnknownType;
    unsigned sum = 0;
    for (const char b : bytes)
        sum += static_cast<unsigned char>(b);
    return sum % 256 == 0 ? TRecordFault::None : TRecordFault::WrongChecksum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const int limit = (data[0] << 8 | data[1]) & 0xFFFF;
    const QByteArrayView text(data + 2, qsizetype(size - 2));
    const qsizetype zero = text.indexOf('\0');
    const QByteArrayView content = zero < 0 ? text : text.first(zero);
    const QList<QByteArray> lines = SplitProgramLines(text);
    qsizetype characters = 0;
    std::optional<TProgramFault> expected;
    bool end = false;
    QByteArray lastSent;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        FUZZ_CHECK(!line.contains('\r') && !line.contains('\n') && !line.contains('\0'));
        characters += line.size();
        const TRecordFault fault = Judge(line);
        FUZZ_CHECK(CheckHexRecord(line) == fault);
        if (!IsProgramRecord(line, limit))
            continue;
        FUZZ_CHECK(line.size() >= 8 && line[0] == ':');
        bool hex = false;
        const int address = line.mid(3, 4).toInt(&hex, 16);
        FUZZ_CHECK(hex && address < limit);
        // Nothing may be sent after the end record: the boot loader stops there.
        if (end && !expected)
            expected = TProgramFault{int(i + 1), TRecordFault::AfterEnd};
        if (fault != TRecordFault::None && !expected)
            expected = TProgramFault{int(i + 1), fault};
        end = end || (fault == TRecordFault::None && line.mid(7, 2) == "01");
        lastSent = line;
    }
    FUZZ_CHECK(characters <= content.size());
    if (!expected && !end)
        expected = TProgramFault{};
    const std::optional<TProgramFault> found = CheckProgramLines(lines, limit);
    FUZZ_CHECK(found == expected);
    // A file let through ends what is sent with its one end record.
    if (!found)
        FUZZ_CHECK(Judge(lastSent) == TRecordFault::None && lastSent.mid(7, 2) == "01");
    if (found)
        FUZZ_CHECK(ProgramFaultMessage(*found).startsWith(QStringLiteral("Programfilen ")));
    return 0;
}
