#pragma once

#include <QObject>

// The outline a chart draws of a series (TSeriesOutline): every extreme
// kept, the newest points shown, and the same outline however the data
// grew. The values themselves are the core's (tests/core/logs).
class TestSeriesData : public QObject {
    Q_OBJECT

private slots:
    void fewPointsAreDrawnAsTheyAre();
    void outlineKeepsEveryExtreme_data();
    void outlineKeepsEveryExtreme();
    void newestPointsShowInTheOutline_data();
    void newestPointsShowInTheOutline();
    void clearStartsAgain();
    void outlineAsTheDataGrowsIsTheOutlineAfresh_data();
    void outlineAsTheDataGrowsIsTheOutlineAfresh();
};
