#include "trepaintpace.h"

#include <QEvent>
#include <QLabel>

// A label with updates disabled ignores the repaint its new text asks for,
// but paints when the window paints its place for any other reason. So the
// label is let to repaint once per interval when its text has changed, and
// is held again as soon as it paints.
TRepaintPace::TRepaintPace(QLabel& label, int intervalMs) : QObject(&label), FLabel(label) {
    FTimer.setInterval(intervalMs);
    connect(&FTimer, &QTimer::timeout, this, &TRepaintPace::Tick);
    FLabel.installEventFilter(this);
}

void TRepaintPace::SetActive(bool active) {
    if (active == Active())
        return;
    if (active) {
        FTimer.start();
        FLabel.setUpdatesEnabled(false);
    } else {
        FTimer.stop();
        FLabel.setUpdatesEnabled(true); // paints the latest text
    }
}

void TRepaintPace::Tick() {
    if (FLabel.text() != FPainted)
        FLabel.setUpdatesEnabled(true); // asks for one repaint
}

bool TRepaintPace::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &FLabel && event->type() == QEvent::Paint) {
        FPainted = FLabel.text();
        if (Active())
            FLabel.setUpdatesEnabled(false);
    }
    return QObject::eventFilter(watched, event);
}
