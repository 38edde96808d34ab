#pragma once

#include <QObject>
#include <QString>

class QLabel;
class QStatusBar;
class TApdComPort;
class TLinkConnection;

// Shows the port in use in the right part of the status bar while the link
// is connected: "COM5 – /dev/ttyUSB0, 19200 8N1", and a network port's
// connection while it is made: "Ansluter till Pannan – 192.168.1.20:4001 …".
// Hints and the silence message keep the left part. Empty while
// disconnected.
class TPortStatus : public QObject {
    Q_OBJECT

public:
    TPortStatus(TLinkConnection& link, const TApdComPort& port, QStatusBar& statusBar,
                QObject* parent);

    // What the status bar shows now; empty while disconnected.
    QString Text() const;

    // The text for an open port.
    static QString TextFor(const TApdComPort& port);

private:
    void Show(bool connected);
    void ShowOpening(bool underWay);

    const TApdComPort& FPort;
    QLabel* FLabel;
};
