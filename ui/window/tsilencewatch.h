#pragma once

#include <QObject>
#include <QPalette>

#include <chrono>

class QLabel;
class QStatusBar;
class QTimer;
class TLed;
class TTransaction;

// Makes a silent controller visible: while the link is connected and no
// reply has come for a while, the status bar says since when, and the rate
// label turns red. Both return to normal with the next reply. The link
// itself is only watched, never changed.
class TSilenceWatch : public QObject {
    Q_OBJECT

public:
    TSilenceWatch(const TLed& connected, const TTransaction& transaction, QLabel& rateLabel,
                  QStatusBar& statusBar, QObject* parent);

    // How long without a reply counts as silence.
    std::chrono::milliseconds Limit{3000};

    // The text shown in the status bar, empty while the controller answers.
    QString Message() const;

signals:
    // The controller fell silent, or answered again.
    void SilenceChanged(bool silent);

private:
    void Check();
    void ShowSilence(bool silent);

    const TLed& FConnected;
    const TTransaction& FTransaction;
    QLabel& FRateLabel;
    QLabel* FMessage;
    QTimer* FTimer;
    QPalette FRatePalette;
    // Since when the link is known to be alive: the connect or the last reply.
    bool FWasConnected = false;
    quint64 FReplies = 0;
    std::chrono::steady_clock::time_point FAliveSince;
    bool FSilent = false;
};
