/*
 * Show stores each text and either applies it at once or arms the single-shot timer for the rest
 * of the interval, and Apply sets the label and restarts the clock.
 */
#include "tpacedlabeltext.h"

#include <QLabel>

TPacedLabelText::TPacedLabelText(QLabel& label, int intervalMs, QObject* parent)
    : QObject(parent), FLabel(&label), FIntervalMs(intervalMs) {
    FDue.setSingleShot(true);
    connect(&FDue, &QTimer::timeout, this, &TPacedLabelText::Apply);
}

void TPacedLabelText::Show(const QString& text) {
    FLatest = text;
    if (FDue.isActive())
        return; // goes in with the text already waiting
    // Before any text has gone in, a full interval counts as passed, so the first text shows at
    // once.
    const qint64 since = FSinceLast.isValid() ? FSinceLast.elapsed() : FIntervalMs;
    if (since >= FIntervalMs)
        Apply();
    else
        FDue.start(int(FIntervalMs - since));
}

void TPacedLabelText::Apply() {
    if (FLabel)
        FLabel->setText(FLatest);
    FSinceLast.start();
}
