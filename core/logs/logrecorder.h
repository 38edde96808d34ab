#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>

class TLogJournal;
class TLogSeries;

// What each tick of a log writes to its journal, so that a program that
// ends without saving loses at most the tick under way:
// - the new row is appended;
// - the whole log is written when the journal starts, after it failed, or
//   while the series are of unequal length (rows read from a file: a row
//   then is not the last values);
// - a changed head (the free text) is written before the rows on disk;
// - a journal that starts right after the log was saved starts as that file,
//   if it is still as written, instead of formatting every row again;
// - a journal that fails is tried again a minute (60 ticks) on; the failure
//   is reported once until the journal is written again.
class TLogRecorder {
public:
    // The log's head lines (header and free text) as they stand now.
    using THead = std::function<QStringList()>;

    TLogRecorder(TLogJournal& journal, const QList<TLogSeries*>& series, THead head);

    // The journal failed: told once per failure, not at every tick.
    std::function<void(const std::exception& error)> OnError;

    // A sample of every series was just taken.
    void Tick();
    // The whole log, now (a log taken back from a left journal). Throws.
    void WriteAll();
    // The head changed: it is written before the next row.
    void HeadChanged() { FHeadChanged = true; }
    // The log was saved whole as `path`, its rows starting headSize bytes
    // in; the journal then went (it holds nothing the file lacks).
    void Saved(const QString& path, qint64 headSize);
    // The log went (erased, replaced by a file's): no saved file to start from.
    void Forget() { FSaved.reset(); }

    static constexpr int kRetryTicks = 60;

private:
    bool SameLength() const;
    bool AdoptSavedFile();
    void Failed(const std::exception& error);

    TLogJournal& FJournal;
    const QList<TLogSeries*>& FSeries;
    THead FHead;
    bool FHeadChanged = false;
    bool FFailed = false; // reported once until the journal is written again
    int FRetryIn = 0;     // ticks until a failed journal is tried again
    // The file last saved, as written.
    struct TSavedFile {
        QString Path;
        qint64 Size;
        QDateTime Modified;
        qint64 HeadSize;
    };
    std::optional<TSavedFile> FSaved;
};
