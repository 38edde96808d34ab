#pragma once

#include <QObject>

// The network ports of a run: numbers that stay with their port, the
// settings written and read back, the command line's rfc2217:// form, and
// what is wrong with a port the user describes.
class TestNetworkPorts : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void numbersStayWithTheirPorts();
    void settingsReadBack();
    void twoWindowsKeepEachOthersPorts();
    void urls_data();
    void urls();
    void problems_data();
    void problems();
};
