#pragma once

#include <QObject>

// Parameter files without a window: the INI reading, the numbers, loading a
// file into the points, the saved file and reading it back, and the review's
// rows (what each key gives and whether it is written).
class TestParameterFile : public QObject {
    Q_OBJECT

private slots:
    void iniValues_data();
    void iniValues();
    void parseInteger_data();
    void parseInteger();
    void loadParameters_data();
    void loadParameters();
    void snapshotLoadsBack_data();
    void snapshotLoadsBack();
    void everyTimerValueReadsBack_data();
    void everyTimerValueReadsBack();
    void parameterFilePath_data();
    void parameterFilePath();
    void reviewRows_data();
    void reviewRows();
    void savedFileLoadsBackUnchanged_data();
    void savedFileLoadsBackUnchanged();
    void savedFileText();
};
