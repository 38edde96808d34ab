#pragma once

#include "safefile.h"

#include <QByteArray>
#include <QString>

#include <functional>

// A file of a head and numbered rows, written some rows at a time so that a
// log of millions of rows can be saved between the window's events and
// without its whole text in memory. The file takes the target's place only
// once every row is in it (TWholeFileWriter): a writer given up half way, or
// one that failed, leaves an earlier file as it was.
class TRowFileWriter {
public:
    // Appends the bytes of row `row`, with its line end, to `out`.
    using TRowText = std::function<void(qsizetype row, QByteArray& out)>;

    TRowFileWriter(const QString& path, const QByteArray& head, qsizetype rows,
                   TRowText rowText);

    // Writes up to `rows` more rows; true when every row is written. Throws
    // std::runtime_error "Cannot create file <path>" on any failure.
    bool Step(qsizetype rows);
    // Puts the file in the target's place, once every row is written; a
    // writer dropped before that leaves nothing.
    void Commit();
    // Every row, then the commit.
    void WriteAll();

    qsizetype Rows() const { return FRows; }
    qsizetype Written() const { return FWritten; }

private:
    TWholeFileWriter FFile;
    qsizetype FRows;
    TRowText FRowText;
    qsizetype FWritten = 0;
};
