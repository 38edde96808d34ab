/*
 * Declares the Qt Test slots for the main window's tests. Each private slot runs as one test
 * function. Each slot ending in _data fills the rows that QTest feeds, one run per row, to the
 * slot of the same name without that suffix.
 */
#pragma once

#include <QObject>

class TestFormMain : public QObject {
    Q_OBJECT

private slots:
    void pointListInTableOrder();
    void pointDetails_data();
    void pointDetails();
    void everyPointHoldsItsBitsAndLamps();
    void lampColours_data();
    void lampColours();
    void inputLampsIgnoreClicks();
    void outputLampClickPreparesWrite_data();
    void outputLampClickPreparesWrite();
    void typedTimeIsWrittenInRawUnits();
    void olderVersionBoxRemovesAndReaddsIntegrator();
    void startUpState();
    void editBoxStates_data();
    void editBoxStates();
    void lampHintsReachTheStatusBar_data();
    void lampHintsReachTheStatusBar();
    void aboutBoxClosesOnEnter();
    void quitClosesTheWindow();
    void helpKeyOpensTopics_data();
    void helpKeyOpensTopics();
    void smallWindowScrolls();
    void labelsChangingWhilePollingMoveNothing();
    void screenReaderNamesEveryBoxAndLamp();
    void statusPageFitsALaptop();
    void helpWrapsItsText();
    void screenReaderReadsCaptionAndValue_data();
    void screenReaderReadsCaptionAndValue();
};
