/*
 * Declares the free-text tests; the _data slot feeds linesComeBackAsSet.
 */
#pragma once

#include <QObject>

class TestFreeText : public QObject {
    Q_OBJECT

private slots:
    void linesComeBackAsSet_data();
    void linesComeBackAsSet();
    void oneEmptyLineIsForgottenOnEdit();
};
