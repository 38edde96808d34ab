/*
 * Repaint pace tests: one case with paced and unpaced rows, and one that switches pacing off.
 */
#pragma once

#include <QObject>

class TestRepaintPace : public QObject {
    Q_OBJECT

private slots:
    void paintsLatestTextAtItsPace_data();
    void paintsLatestTextAtItsPace();
    void switchedOffPaintsAtOnce();
};
