/*
 * Declares the Qt Test slots for TEventHistory. Each _data slot feeds rows to the slot of the same
 * name.
 */
#pragma once

#include <QObject>

class TestEventHistory : public QObject {
    Q_OBJECT

private slots:
    void keepsTimeOrder();
    void between_data();
    void between();
    void oldestGoBeyondTheLimit();
    void amendAndClear();
    void typeNames();
    void holdsTheSameEventToTheSecond_data();
    void holdsTheSameEventToTheSecond();
};
