/*
 * Declares the Qt test slots that check feed events and statistics against a simulated burner.
 */
#pragma once

#include <QObject>

class TestBurnerSimulation : public QObject {
    Q_OBJECT

private slots:
    void startAndStopAgreeWithTheModel();
    void startsWithoutFlameAgreeWithTheModel();
};
