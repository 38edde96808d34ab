#include "tst_repaintpace.h"

#include "trepaintpace.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace {

constexpr int kPaceMs = 40;

// A shown window with one label, and what the label painted.
class TPaintedLabel : public QObject {
public:
    TPaintedLabel() {
        auto* layout = new QVBoxLayout(&FWindow);
        Label = new QLabel(QStringLiteral("NoFrame"));
        layout->addWidget(Label);
        FWindow.resize(200, 60);
        FWindow.show();
        Exposed = QTest::qWaitForWindowExposed(&FWindow);
        QTest::qWait(20); // the first paint is done
        Label->installEventFilter(this);
    }

    bool Exposed = false;
    QLabel* Label = nullptr;
    int Paints = 0;
    QString LastPainted;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++Paints;
            LastPainted = Label->text();
        }
        return false;
    }

private:
    QWidget FWindow;
};

} // namespace

void TestRepaintPace::paintsLatestTextAtItsPace_data() {
    QTest::addColumn<bool>("paced");
    QTest::newRow("paced") << true;
    QTest::newRow("not paced") << false;
}

// Text changing with every pass of the event loop: unpaced, every change is
// painted; paced, at most one paint per interval, yet the last text is
// painted soon after, and nothing more while the text stays.
void TestRepaintPace::paintsLatestTextAtItsPace() {
    QFETCH(bool, paced);
    TPaintedLabel window;
    QVERIFY(window.Exposed);
    TRepaintPace pace(*window.Label, kPaceMs);
    pace.SetActive(paced);
    QApplication::processEvents();
    const int before = window.Paints;

    constexpr int kChanges = 30;
    QElapsedTimer burst;
    burst.start();
    for (int i = 0; i < kChanges; ++i) {
        window.Label->setText(QStringLiteral(" R%1\r").arg(i));
        QApplication::processEvents();
    }
    const int duringBurst = window.Paints - before;
    if (paced) {
        QVERIFY2(
            duringBurst <= burst.elapsed() / kPaceMs + 2,
            qPrintable(QStringLiteral("%1 paints in %2 ms").arg(duringBurst).arg(burst.elapsed())));
    } else {
        QCOMPARE(duringBurst, kChanges);
    }
    QCOMPARE(window.Label->text(), QStringLiteral(" R29\r")); // the text is never held back

    QTRY_COMPARE_WITH_TIMEOUT(window.LastPainted, QStringLiteral(" R29\r"), 10 * kPaceMs);
    const int settled = window.Paints;
    QTest::qWait(4 * kPaceMs);
    QCOMPARE(window.Paints, settled);
}

// Switched off (the line goes down), the label paints its latest text
// without waiting, and every change from then on.
void TestRepaintPace::switchedOffPaintsAtOnce() {
    TPaintedLabel window;
    QVERIFY(window.Exposed);
    TRepaintPace pace(*window.Label, 10'000); // no tick within the test
    pace.SetActive(true);
    QApplication::processEvents();
    window.Label->setText(QStringLiteral(" RC\r"));
    QApplication::processEvents();
    QVERIFY(window.LastPainted != QStringLiteral(" RC\r"));

    pace.SetActive(false);
    QApplication::processEvents();
    QCOMPARE(window.LastPainted, QStringLiteral(" RC\r"));
    window.Label->setText(QStringLiteral(" WK12C\r"));
    QApplication::processEvents();
    QCOMPARE(window.LastPainted, QStringLiteral(" WK12C\r"));
}
