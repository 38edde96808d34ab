#include "tlinkpanel.h"

#include "tled.h"
#include "tpacedlabeltext.h"

#include <QLabel>

TLinkPanel::TLinkPanel(TLed& connected, QLabel* frames, QLabel* rate, QObject* parent)
    : QObject(parent), FConnected(connected), FRate(rate) {
    if (frames)
        FFrames = new TPacedLabelText(*frames, kFramePaceMs, this);
}

bool TLinkPanel::Connected() const {
    return FConnected.GetOn();
}

void TLinkPanel::SetConnected(bool on) {
    FConnected.SetOn(on);
}

void TLinkPanel::ShowFrame(const QString& caption) {
    if (FFrames)
        FFrames->Show(caption);
}

void TLinkPanel::ShowRate(const QString& rate) {
    if (FRate)
        FRate->setText(rate);
}
