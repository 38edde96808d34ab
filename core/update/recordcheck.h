#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// The check a program file passes before any of it is sent: every line the
// record filter would send must be a whole, sound Intel HEX record, and the
// last of them must be the end-of-file record: the boot loader ends the
// programming at the first end record, so a record sent after it (two files
// joined) would never be written, while the programming is reported done. The boot loader writes what it
// receives into the controller's flash, so a record damaged on its way to
// the PC must be caught here.

// What is wrong with a line taken as one Intel HEX record.
enum class TRecordFault {
    None,
    NoColon,      // the line does not start with ':'
    NotHex,       // a character after the ':' is not a hexadecimal digit
    WrongLength,  // the line's length does not match its byte count
    UnknownType,  // a record type outside 00 to 05
    WrongChecksum, // the bytes, checksum included, do not add up to 0 modulo 256
    AfterEnd       // a record sent after the end-of-file record
};

// Judges one line as a record: ':', then only hexadecimal digits (either
// case) for the byte count n, the address, the type, n data bytes and the
// checksum, 11 + 2n characters in all. The first fault in that order.
TRecordFault CheckHexRecord(QByteArrayView line);

// Why a program file must not be sent.
struct TProgramFault {
    int Line = 0; // the first bad line, counted from 1 in the file; 0: no end record is sent
    TRecordFault Fault = TRecordFault::None;

    bool operator==(const TProgramFault&) const = default;
};

// Judges the lines that pass the record filter `IsProgramRecord` with the
// address limit, in file order; lines it skips are not judged. None when
// the file may be sent.
std::optional<TProgramFault> CheckProgramLines(const QList<QByteArray>& lines, int addressLimit);

// The user's message: "Programfilen är felaktig, rad 5: fel kontrollsumma."
// or "Programfilen saknar slutpost.".
QString ProgramFaultMessage(const TProgramFault& fault);
