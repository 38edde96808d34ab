#pragma once

#include "linkview.h"

#include <QObject>

class QLabel;
class TLed;
class TPacedLabelText;

// The link's view in the window's connection panel: the lamp LedConnected
// is the connected flag, the frames go to Label98 at most every 40 ms (the
// link sends some 180 a second: repainting the label at each would cost a
// good part of the polling's processor time, for more than an eye can
// follow), the rate to LabelFreq.
class TLinkPanel : public QObject, public TLinkView {
    Q_OBJECT

public:
    TLinkPanel(TLed& connected, QLabel* frames, QLabel* rate, QObject* parent = nullptr);

    bool Connected() const override;
    void SetConnected(bool on) override;
    void ShowFrame(const QString& caption) override;
    void ShowRate(const QString& rate) override;

    static constexpr int kFramePaceMs = 40;

private:
    TLed& FConnected;
    TPacedLabelText* FFrames = nullptr; // a child; none without a frame label
    QLabel* FRate;
};
