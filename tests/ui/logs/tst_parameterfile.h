/*
 * Declares the Qt Test slots for parameter files: ini values, integers, loading, snapshots, timer
 * values, file paths, reviewed loading and saving. Each slot ending in _data feeds the slot of the
 * same name without it.
 */
#pragma once

#include <QObject>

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
    void reviewedLoad_data();
    void reviewedLoad();
    void reviewTicks();
    void escapeChangesNothing();
    void reviewRows_data();
    void reviewRows();
    void savedFileLoadsBackUnchanged_data();
    void savedFileLoadsBackUnchanged();
    void savedFileText();
};
