#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QSaveFile>
#include <QString>

// Files written whole or not at all, and files read only when they are what
// they claim to be.

// A file written in parts into a temporary file beside the target, which
// takes the target's place only once every byte reached it: a failed save
// (a full disk, no rights, no folder) leaves an earlier file as it was and
// no fragment of the new one. Every failure throws std::runtime_error
// "Cannot create file <path>"; a writer dropped before Commit leaves nothing.
class TWholeFileWriter {
public:
    explicit TWholeFileWriter(const QString& path);
    TWholeFileWriter(const TWholeFileWriter&) = delete;
    TWholeFileWriter& operator=(const TWholeFileWriter&) = delete;

    void Write(QByteArrayView bytes);
    // Puts the file in the target's place.
    void Commit();

private:
    [[noreturn]] void Fail();

    QString FPath;
    QSaveFile FFile;
};

// The whole file at once, as TWholeFileWriter writes it.
void SaveWholeFile(const QString& path, const QByteArray& text);

// The head, then the bytes of the file `source` from `offset` on, copied a
// block at a time, as TWholeFileWriter writes them. Throws "Cannot open file
// <source>" when the source cannot be read.
void SaveWholeFile(const QString& path, const QByteArray& head, const QString& source,
                   qint64 offset);

// Throws std::runtime_error "<path> är ingen vanlig fil …" for what is not
// a regular file (a folder, a FIFO, a device such as /dev/zero, a socket),
// which reading would block on or never finish. A regular file, or one
// that does not exist (opening it then tells), passes.
void RequireRegularFile(const QString& path);

// The bytes of a regular file of at most `maxBytes`. Throws
// std::runtime_error: RequireRegularFile's text, a Swedish text for a file
// larger than that, or `cannotRead` when it cannot be opened or read.
QByteArray ReadWholeFile(const QString& path, qint64 maxBytes, const QString& cannotRead);
