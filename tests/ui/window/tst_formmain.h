/*
 * Declares a QObject test class whose private slots QtTest runs one by one as test functions; a
 * slot ending in _data fills the rows of data for the test slot of the same name without that
 * suffix, which then runs once per row.
 */
#pragma once

#include <QObject>

class TestFormMain : public QObject {
    Q_OBJECT

private slots:
    void aReplyForEachPointReachesItsBoxAndLamps();
    void eachWritableLampWritesItsBit();
    void lampsShowTheirBits();
    void typedTimeIsWrittenInRawUnits();
    void olderVersionBoxRemovesAndReaddsIntegrator();
    void startUpState();
    void onlyWritableBoxesTakeTyping();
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
