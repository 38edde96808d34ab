#pragma once

#include <QString>

// What the link shows, and the flag it reads as "connected". In the window
// these are the connection panel's controls (link/tlinkpanel.h): the
// lamp LedConnected, whose state is the connected flag, the frame label
// Label98 and the rate label LabelFreq. A program without a window keeps
// the flag itself.
class TLinkView {
public:
    virtual ~TLinkView() = default;

    virtual bool Connected() const = 0;
    virtual void SetConnected(bool on) = 0;
    // The frame just sent, as its caption.
    virtual void ShowFrame(const QString& caption) = 0;
    // The reply rate as shown: "0 Hz" when the link goes off.
    virtual void ShowRate(const QString& rate) = 0;
};

// The link's view without a window: the flag alone, nothing shown.
class TQuietLinkView : public TLinkView {
public:
    bool Connected() const override { return FConnected; }
    void SetConnected(bool on) override { FConnected = on; }
    void ShowFrame(const QString&) override {}
    void ShowRate(const QString&) override {}

private:
    bool FConnected = false;
};
