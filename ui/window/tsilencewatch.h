#pragma once

#include "silence.h"

#include <QObject>
#include <QPalette>

#include <chrono>

class QLabel;
class QStatusBar;
class QTimer;
class TLinkView;
class TTransaction;

// Makes a silent controller visible: while the link is connected and the
// controller is silent by the core's rule (TSilence), the status bar says
// since when, and the rate label turns red. Both return to normal with the
// next reply. The link itself is only watched, never changed.
class TSilenceWatch : public QObject {
    Q_OBJECT

public:
    TSilenceWatch(const TLinkView& link, const TTransaction& transaction, QLabel& rateLabel,
                  QStatusBar& statusBar, QObject* parent);

    // How long without a reply counts as silence (TSilence::kLimit unless a
    // test makes it shorter).
    void SetLimit(std::chrono::milliseconds limit) { FSilence.Limit = limit; }

    // The text shown in the status bar, empty while the controller answers.
    QString Message() const;

signals:
    // The controller fell silent, or answered again.
    void SilenceChanged(bool silent);

private:
    void Check();
    void ShowSilence(bool silent);

    const TLinkView& FLink;
    const TTransaction& FTransaction;
    QLabel& FRateLabel;
    QLabel* FMessage;
    QTimer* FTimer;
    QPalette FRatePalette;
    // Since when the link is known to be alive: the connect or the last reply.
    TSilence FSilence;
    bool FWasConnected = false;
    quint64 FReplies = 0;
    bool FSilent = false;
};
