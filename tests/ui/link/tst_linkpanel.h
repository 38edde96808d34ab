#pragma once

#include <QObject>

// The link's view in the window: the lamp is the connected flag both ways,
// frames reach the frame label at a pace an eye can follow, the rate its label.
class TestLinkPanel : public QObject {
    Q_OBJECT

private slots:
    void lampIsTheFlag();
    void framesAndRateReachTheirLabels();
};
