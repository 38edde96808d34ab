/*
 * Declares the private Qt Test slots, two of them with data tables, for tests of a chart's drawn
 * lines.
 */
#pragma once

#include <QObject>

class TestChartLines : public QObject {
    Q_OBJECT

private slots:
    void keptLinesDrawTheGraphsPixels_data();
    void keptLinesDrawTheGraphsPixels();
    void aNewSampleDrawsAFewColumnsAgain();
    void pixelPointsRoundAsTheAxes();
    void denseDataDrawsEveryColumn_data();
    void denseDataDrawsEveryColumn();
};
