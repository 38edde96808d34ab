#pragma once

#include <QObject>

class QWidget;

// For the start-up benchmark: the first paint of the watched window prints
// "first-paint <ns>" (the steady clock, which the benchmark reads too) on
// standard output and ends the program. Only the benchmark's own programs
// carry it; the shipped program has no such switch.
class TFirstPaintProbe : public QObject {
    Q_OBJECT

public:
    // Watches `window`.
    static void Install(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
    bool FSeen = false;
};
