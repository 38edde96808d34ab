#pragma once

#include <QObject>

class TestPacedLabelText : public QObject {
    Q_OBJECT

private slots:
    void firstTextGoesInAtOnce();
    void fastTextsGoInAtThePace();
};
