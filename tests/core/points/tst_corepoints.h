#pragma once

#include <QObject>

// The points, bits and process image without a window: a plain text box
// and a plain lamp stand for the window's controls.
class TestCorePoints : public QObject {
    Q_OBJECT

private slots:
    void valuesReachBoxAndLamps();
    void typingThroughThePlainBox_data();
    void typingThroughThePlainBox();
    void controllerValueWaitsForTheUser();
    void repeatedValueFollowsWhatChanged_data();
    void repeatedValueFollowsWhatChanged();
    void imageWithoutWindowDecodesReplies();
    void pointListInScanOrder();
};
