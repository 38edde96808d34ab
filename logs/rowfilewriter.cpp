/*
 * Writes a header, then a fixed number of rows, a block per Step. Step returns true once every row
 * is written and the file committed; after that, calls do nothing.
 */
#include "rowfilewriter.h"

TRowFileWriter::TRowFileWriter(const QString& path, const QByteArray& head, qsizetype rows,
                               TRowText rowText)
    : FFile(path), FRows(rows), FRowText(std::move(rowText)) {
    FFile.Write(head);
}

bool TRowFileWriter::Step(qsizetype rows) {
    if (FDone)
        return true;
    QByteArray block;
    // Each step writes at least one row: with 100 rows and 40 written, Step(0) writes only row 40.
    const qsizetype end = std::min(FRows, FWritten + std::max<qsizetype>(rows, 1));
    for (; FWritten < end; ++FWritten)
        FRowText(FWritten, block);
    FFile.Write(block);
    if (FWritten < FRows)
        return false;
    FFile.Commit();
    FDone = true;
    return true;
}

void TRowFileWriter::WriteAll() {
    while (!Step(1 << 14)) {
    }
}
