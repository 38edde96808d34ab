/*
 * Declares the slots; each `_data` slot supplies the rows for the slot of the same name.
 */
#pragma once

#include <QObject>

class TestNumberText : public QObject {
    Q_OBJECT

private slots:
    void formats_data();
    void formats();
    void parses_data();
    void parses();
    void formattedNumbersReadBack_data();
    void formattedNumbersReadBack();
    void ansiText_data();
    void ansiText();
};
