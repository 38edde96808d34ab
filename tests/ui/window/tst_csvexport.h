#pragma once

#include <QObject>

// "Exportera CSV" in the window: both logs, rows read from a file and rows
// recorded live, as a spreadsheet reader reads them in either locale.
class TestCsvExport : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void csvReadsBackInASpreadsheetReader_data();
    void csvReadsBackInASpreadsheetReader();
};
