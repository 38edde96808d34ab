#pragma once

#include <QObject>

// The readout under the mouse and the chart's context menu.
class TestChartReadout : public QObject {
    Q_OBJECT

private slots:
    void readoutAtTheNearestSample_data();
    void readoutAtTheNearestSample();
    void readoutBoxStandsOnTheChartsColour();
    void readoutHidesWhenTheMouseLeaves();
    void menuOffersItsCommands();
    void fitScalesToTheDataInView_data();
    void fitScalesToTheDataInView();
    void savesPngOrPdf_data();
    void savesPngOrPdf();
};
