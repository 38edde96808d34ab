#pragma once

#include <QObject>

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
    void valuesReadBackToTheBit_data();
    void valuesReadBackToTheBit();
    void aWideValueWidensItsChunkAlone();
};
