#pragma once

#include "eventlines.h"
#include "logfile.h"
#include "numbertext.h"
#include "seriesdata.h"

#include <QFile>
#include <QLocale>
#include <QStringList>

#include <optional>
#include <vector>

// Reads a log file a block at a time, so that a file of millions of rows
// neither stops the window for long nor needs its whole text in memory: the
// lines are split as SplitLogLines splits them (and a UTF-8 byte-order mark
// at the start is skipped) and interpreted as ReadLogLine interprets them,
// into series values of the reader's own. The log takes them over once the
// file is read, so a read given up half way leaves the log as it was.
class TLogFileReader {
public:
    // No valid line comes near this; a longer one is refused, not gathered.
    static constexpr qsizetype kMaxLineBytes = 64 * 1024;

    // Opens the file. Throws std::runtime_error when it is not a regular
    // file, or "Cannot open file <path>" when it cannot be opened.
    TLogFileReader(const QString& path, const LogLayout& layout, const QLocale& locale);

    // Reads and interprets about `bytes` more of the file. Throws
    // std::runtime_error for a line that cannot be read, a line too long or
    // a field that is not a number; what was read before it stays.
    void Step(qint64 bytes);
    bool AtEnd() const { return FAtEnd; }

    // Journals are appended a row at a time: a last line without its line
    // end was cut off by a crash or a full disk, and is not read.
    bool SkipUnendedLastLine = false;

    // Also gathers the event and capacity lines among the header lines,
    // which are skipped all the same; a malformed one is left out.
    bool ReadEvents = false;
    const TLogEvents& Events() const { return FEvents; }

    qint64 Size() const { return FSize; }
    qint64 BytesRead() const { return FBytesRead; }
    // Lines read, and data rows among them.
    qint64 Lines() const { return FLines; }
    qint64 Rows() const { return FRows; }

    // The controller's version as the file's header gives it ("!;Kolvo
    // Version:"), if it has such a line.
    const std::optional<QString>& Version() const { return FVersion; }

    std::vector<TSeriesData>& Values() { return FValues; }
    const QStringList& MemoLines() const { return FMemoLines; }

    // Reads the whole file in one go.
    void ReadAll();

private:
    void Interpret(QByteArrayView line);
    void End();
    [[noreturn]] void LineTooLong() const;

    QString FPath;
    QFile FFile;
    const LogLayout& FLayout;
    QLocale FLocale;
    TNumberSigns FSigns;
    qint64 FSize = 0;
    qint64 FBytesRead = 0;
    bool FAtEnd = false;
    bool FAfterCr = false; // the last block ended at a CR: an LF next belongs to it
    QByteArray FPartLine;  // the start of a line the next block goes on with
    qint64 FLines = 0;
    qint64 FRows = 0;
    std::vector<TSeriesData> FValues;
    QStringList FMemoLines;
    TLogEvents FEvents;
    std::optional<QString> FVersion;
};
