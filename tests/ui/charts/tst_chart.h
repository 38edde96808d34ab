/*
 * Declares the chart widget's test slots: series storage, redraw batching, lifetimes, zoom, bands,
 * axes, printing and clipboard copy; the printing test takes its screen sizes from its _data slot.
 */
#pragma once

#include <QObject>

class TestChart : public QObject {
    Q_OBJECT

private slots:
    void seriesHoldIndexedPoints();
    void appendsAreRedrawnOncePerPass();
    void logSeriesAndChartOutliveEachOther();
    void chartOutOfSightIsDrawnWhenShown();
    void bottomAxisFollowsPointsUntilUserZooms();
    void undoZoomRestoresFixedRanges();
    void bandsLieInTheirShareOfThePlot();
    void bandsScrollTogether();
    void outerAxisStandsOutByShareOfPlotWidth();
    void printsOnePageBetweenTheMargins_data();
    void printsOnePageBetweenTheMargins();
    void bandLabelsStandApartInPrint();
    void copiesChartAtScreenSize();
};
