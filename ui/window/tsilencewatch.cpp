/*
 * Watches for silence from the controller by polling every 250 ms. While the link is connected, it
 * compares the transaction's reply count with the last one seen and tells FSilence when a reply
 * came. Once FSilence reports silence, a message gives the time since when, and the rate label's
 * text turns red. The message is hidden and the palette restored when replies resume or the link
 * drops. SilenceChanged is emitted only when the state changes.
 */
#include "tsilencewatch.h"

#include "linkview.h"
#include "ttransaction.h"

#include <QDateTime>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>

namespace {

// Often enough that the message follows a reply at once, to the eye.
constexpr int kCheckIntervalMs = 250;

} // namespace

TSilenceWatch::TSilenceWatch(const TLinkView& link, const TTransaction& transaction,
                             QLabel& rateLabel, QStatusBar& statusBar, QObject* parent)
    : QObject(parent), FLink(link), FTransaction(transaction), FRateLabel(rateLabel),
      FMessage(new QLabel(&statusBar)), FTimer(new QTimer(this)),
      FRatePalette(rateLabel.palette()) {
    FMessage->setObjectName(QStringLiteral("LabelSilence"));
    FMessage->hide();
    // A normal item: hints, shown as temporary messages, still cover it.
    statusBar.addWidget(FMessage);
    FTimer->setInterval(kCheckIntervalMs);
    connect(FTimer, &QTimer::timeout, this, &TSilenceWatch::Check);
    FTimer->start();
}

QString TSilenceWatch::Message() const {
    return FSilent ? FMessage->text() : QString();
}

void TSilenceWatch::Check() {
    using Clock = TSilence::Clock;
    if (!FLink.Connected()) {
        FWasConnected = false;
        ShowSilence(false);
        return;
    }
    const Clock::time_point now = Clock::now();
    // On the first check after connecting, the reply count is only taken as a baseline, and the
    // silence is timed from now.
    if (!FWasConnected) {
        FWasConnected = true;
        FReplies = FTransaction.Replies;
        FSilence.Start(now);
    } else if (FTransaction.Replies != FReplies) {
        FReplies = FTransaction.Replies;
        FSilence.Heard(FTransaction.LastReply);
    }
    if (!FSilence.Silent(now)) {
        ShowSilence(false);
        return;
    }
    // The text is set only as silence begins, so its time stays fixed while the silence lasts;
    // quiet for 5000 ms at 12:00:05, it reads "sedan 12:00:00".
    if (!FSilent) {
        const QDateTime since = QDateTime::currentDateTime().addMSecs(
            -std::chrono::duration_cast<std::chrono::milliseconds>(FSilence.Quiet(now)).count());
        FMessage->setText(QString::fromUtf8("Inget svar från styrningen sedan ") +
                          since.toString(QStringLiteral("HH:mm:ss")));
    }
    ShowSilence(true);
}

void TSilenceWatch::ShowSilence(bool silent) {
    // Repeated calls in the same state do nothing, so the palette is saved only once per silence.
    if (silent == FSilent)
        return;
    FSilent = silent;
    FMessage->setVisible(silent);
    if (silent) {
        // The palette in force as silence begins is the one restored when it ends.
        FRatePalette = FRateLabel.palette();
        QPalette red = FRatePalette;
        red.setColor(QPalette::WindowText, Qt::red);
        FRateLabel.setPalette(red);
    } else {
        FRateLabel.setPalette(FRatePalette);
    }
    emit SilenceChanged(silent);
}
