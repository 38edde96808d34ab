#pragma once

#include <QObject>

class QWidget;

// For the start-up benchmark: when the environment variable
// GLODRIK_FIRST_PAINT is set, the first paint of the watched window prints
// "first-paint <ns>" (the steady clock, which the benchmark reads too) on
// standard output and ends the program. Without the variable it does nothing.
class TFirstPaintProbe : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kVariable = "GLODRIK_FIRST_PAINT";

    // Watches `window` when the variable is set.
    static void InstallIfAsked(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
    bool FSeen = false;
};
