#pragma once

#include <QDateTime>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include "rowfilewriter.h"

#include <functional>
#include <memory>

class QLockFile;

// The journals of the live logs. While a log is recorded, each sample is
// also appended to a file in the log's own format (header, free text, rows)
// in the user's state folder, and pushed to the disk at once, so a crash or
// a power cut loses at most the sample being taken. A journal belongs to one
// running program: a lock file beside it names the process. Saving or
// erasing the log and a clean end remove it; a journal whose program is gone
// is offered back at the next start.

// $XDG_STATE_HOME/glodrik, by default ~/.local/state/glodrik.
QString JournalFolder();

// This program's claim on the journal folder: the lock file naming the
// process, taken when the first journal is written, and the name its
// journals share. The lock goes when the owner does.
class TJournalOwner {
public:
    TJournalOwner();
    ~TJournalOwner();
    TJournalOwner(const TJournalOwner&) = delete;
    TJournalOwner& operator=(const TJournalOwner&) = delete;

    // The path of this program's journal with the extension ("Log", "Seq"),
    // taking the lock first. Throws std::runtime_error when the folder or
    // the lock cannot be made.
    QString JournalPath(const QString& extension);

private:
    std::unique_ptr<QLockFile> FLock;
    QString FBase; // folder and file name without extension
};

// One log's journal.
class TLogJournal {
public:
    TLogJournal(TJournalOwner& owner, QString extension);
    // A clean end: the journal goes.
    ~TLogJournal();
    TLogJournal(const TLogJournal&) = delete;
    TLogJournal& operator=(const TLogJournal&) = delete;

    bool Exists() const { return FFile.isOpen(); }
    QString Path() const { return FFile.fileName(); }

    // The whole log anew: replaces the journal with the head (header and
    // free-text lines) and the rows, complete or not at all, and keeps it
    // open for appending.
    void Write(const QStringList& head, const QStringList& rows);
    // The same with the rows made one at a time as they are written, so a
    // long log is not held twice as text.
    void Write(const QStringList& head, qsizetype rows, const TRowFileWriter::TRowText& rowText);
    // A new head before the rows already written, which are copied as they
    // are on disk rather than formatted again (the free text changed).
    void ReplaceHead(const QStringList& head);
    // Appends one line and pushes it to the disk. Throws std::runtime_error
    // when it cannot be written.
    void Append(const QString& line);
    // The journal begins as a copy of a log file this program wrote (whose
    // rows start headSize bytes in), instead of formatting every row again.
    void Adopt(const QString& logFile, qint64 headSize);
    // Closes and deletes the journal.
    void Remove();
    // Closes the journal and keeps it as a log file in its folder, named as
    // KeepLeftJournal names one; returns its path. Throws std::runtime_error
    // when it cannot be renamed.
    QString Keep();

private:
    // Replaces the journal with the file `save` writes at the path given,
    // whose rows start headSize bytes in. On a failure the journal on disk
    // stays as it was, and open.
    void Replace(const std::function<void(const QString& path)>& save, qint64 headSize);

    TJournalOwner& FOwner;
    QString FExtension;
    QFile FFile;
    qint64 FHeadSize = 0; // bytes before the first row
};

// A journal left by a program that did not end cleanly.
struct TLeftJournal {
    QString Path;
    QString Extension;     // "Log" or "Seq"
    QDateTime LastWritten; // when its last sample was pushed
    qsizetype Rows;        // data rows
};

// The journals in the folder whose program no longer runs, oldest first.
// Their stale locks are removed; journals of running programs are left alone.
QList<TLeftJournal> LeftJournals(const QString& folder = JournalFolder());

// Keeps a left journal as an ordinary log file in its folder, named after
// the log and the time of its last sample; returns the new path. Throws
// std::runtime_error when it cannot be renamed.
QString KeepLeftJournal(const TLeftJournal& journal);
