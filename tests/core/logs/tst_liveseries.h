#pragma once

#include <QObject>

// The live logs' data without a window: series titled as the files'
// columns, one sample from the points and its time, cleared per log.
class TestLiveSeries : public QObject {
    Q_OBJECT

private slots:
    void seriesAreTheFilesColumns();
    void samplesTakeThePointsAndTheClock();
};
