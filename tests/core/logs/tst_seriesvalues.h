#pragma once

#include <QObject>

// A log series' values on their own: each read back to the bit, in chunks
// as narrow as their values allow, and cleared; the lowest and highest of
// any stretch of them, as the blocks kept while appending find them.
class TestSeriesValues : public QObject {
    Q_OBJECT

private slots:
    void valuesReadBackToTheBit_data();
    void valuesReadBackToTheBit();
    void aWideValueWidensItsChunkAlone();
    void rangeOfAnyStretchIsTheScannedOne_data();
    void rangeOfAnyStretchIsTheScannedOne();
};
