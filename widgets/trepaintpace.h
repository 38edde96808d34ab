#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class QLabel;

// Paints a label whose text changes faster than an eye can follow at most
// once per interval, always with its latest text. The text itself changes at
// once (text() and screen readers have it); only the painting waits. While
// off, the label paints every change, as any label does.
class TRepaintPace : public QObject {
    Q_OBJECT

public:
    // The pace belongs to the label and goes with it.
    TRepaintPace(QLabel& label, int intervalMs);

    void SetActive(bool active);
    bool Active() const { return FTimer.isActive(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Tick();

    QLabel& FLabel;
    QTimer FTimer;
    QString FPainted; // the text the label last painted
};
