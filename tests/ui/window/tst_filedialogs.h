/*
 * Qt Test slots for the file dialogs; each _data slot feeds rows to its namesake test.
 */
#pragma once

#include <QObject>

class TestFileDialogs : public QObject {
    Q_OBJECT

private slots:
    void qtFilter_data();
    void qtFilter();
    void newNameInAnOpenDialog_data();
    void newNameInAnOpenDialog();
    void savingOverAFileAsksFirst_data();
    void savingOverAFileAsksFirst();
};
