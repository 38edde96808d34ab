/*
 * Declares the Qt test slots for CSV quoting and for neutralising formula-like text.
 */
#pragma once

#include <QObject>

class TestCsvFile : public QObject {
    Q_OBJECT

private slots:
    void fieldsThatNeedItAreQuoted_data();
    void fieldsThatNeedItAreQuoted();
    void textThatAFormulaWouldRunIsNeutralised_data();
    void textThatAFormulaWouldRunIsNeutralised();
};
