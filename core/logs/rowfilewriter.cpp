/*
 * Writes the head on construction and the rows in blocks on each Step; only after the last row
 * does Commit replace the target.
 */
#include "rowfilewriter.h"

#include <stdexcept>

TRowFileWriter::TRowFileWriter(const QString& path, const QByteArray& head, qsizetype rows,
                               TRowText rowText)
    : FFile(path), FRows(rows), FRowText(std::move(rowText)) {
    FFile.Write(head);
}

bool TRowFileWriter::Step(qsizetype rows) {
    QByteArray block;
    // At least one row per call and never past FRows: with 10 of 12 written, Step(5) writes rows
    // 10 and 11.
    const qsizetype end = std::min(FRows, FWritten + std::max<qsizetype>(rows, 1));
    for (; FWritten < end; ++FWritten)
        FRowText(FWritten, block);
    FFile.Write(block);
    return FWritten == FRows;
}

void TRowFileWriter::Commit() {
    if (FWritten != FRows)
        throw std::logic_error("TRowFileWriter::Commit: rows are missing");
    FFile.Commit();
}

void TRowFileWriter::WriteAll() {
    while (!Step(1 << 14)) {
    }
    Commit();
}
