/*
 * Keeps a journal in step with the log's series, one tick at a time. It appends the newest row, or
 * it rewrites the whole log with its head when the journal is missing, has failed, or the series
 * differ in length. Right after a save, a new journal may start from the saved file. Failures are
 * reported once and tried again later.
 */
#include "logrecorder.h"

#include "logfile.h"
#include "logseries.h"
#include "tlogjournal.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <utility>

TLogRecorder::TLogRecorder(TLogJournal& journal, const QList<TLogSeries*>& series, THead head)
    : FJournal(journal), FSeries(series), FHead(std::move(head)) {}

bool TLogRecorder::SameLength() const {
    return std::all_of(FSeries.begin(), FSeries.end(), [this](const TLogSeries* one) {
        return one->Count() == FSeries.constFirst()->Count();
    });
}

void TLogRecorder::WriteAll() {
    const QLocale locale;
    FJournal.Write(FHead(), LogRowCount(FSeries), [this, &locale](qsizetype row, QByteArray& out) {
        AppendLogRow(out, FSeries, row, locale);
    });
    FHeadChanged = false;
    FFailed = false;
}

void TLogRecorder::Tick() {
    try {
        // After a failure FRetryIn is 60, so ticks 1 to 59 return here; on the 60th it reaches 0
        // and a whole write is tried.
        if (FFailed && --FRetryIn > 0)
            return;
        if (!FJournal.Exists() && !FFailed && SameLength())
            AdoptSavedFile();
        if (!FJournal.Exists() || FFailed || !SameLength()) {
            WriteAll();
            return;
        }
        if (FHeadChanged) {
            FJournal.ReplaceHead(FHead());
            FHeadChanged = false;
        }
        FJournal.Append(LogDataRow(FSeries, FSeries.constFirst()->Count() - 1, QLocale()));
    } catch (const std::exception& error) {
        Failed(error);
    }
}

void TLogRecorder::Failed(const std::exception& error) {
    // A whole write tries again a minute on.
    FRetryIn = kRetryTicks;
    if (FFailed)
        return;
    FFailed = true;
    if (OnError)
        OnError(error);
}

void TLogRecorder::Saved(const QString& path, qint64 headSize) {
    FHeadChanged = false;
    const QFileInfo file(path);
    FSaved = TSavedFile{path, file.size(), file.lastModified(), headSize};
}

bool TLogRecorder::AdoptSavedFile() {
    // Clearing FSaved here offers a saved file only once, whether it is adopted or not.
    const std::optional<TSavedFile> saved = std::exchange(FSaved, std::nullopt);
    if (!saved)
        return false;
    const QFileInfo file(saved->Path);
    // A changed size or modification time means the file may no longer hold what was written.
    if (!file.exists() || file.size() != saved->Size || file.lastModified() != saved->Modified)
        return false;
    FJournal.Adopt(saved->Path, saved->HeadSize);
    return true;
}
