#include "tst_pacedlabeltext.h"

#include "tpacedlabeltext.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>

namespace {

constexpr int kPaceMs = 40;

} // namespace

// A text after a quiet while is shown at once, as a plain label would.
void TestPacedLabelText::firstTextGoesInAtOnce() {
    QLabel label(QStringLiteral("NoFrame"));
    TPacedLabelText paced(label, kPaceMs);
    paced.Show(QStringLiteral(" RC\r"));
    QCOMPARE(label.text(), QStringLiteral(" RC\r"));
    QTest::qWait(kPaceMs + 10);
    paced.Show(QStringLiteral(" WK12C\r"));
    QCOMPARE(label.text(), QStringLiteral(" WK12C\r"));
}

// Texts faster than the pace: the label changes at most once per interval,
// and the last text is in the label soon after, with no change after that.
void TestPacedLabelText::fastTextsGoInAtThePace() {
    QLabel label(QStringLiteral("NoFrame"));
    TPacedLabelText paced(label, kPaceMs);
    int changes = 0;
    QString seen = label.text();
    QElapsedTimer burst;
    burst.start();
    constexpr int kTexts = 60;
    for (int i = 0; i < kTexts; ++i) {
        paced.Show(QStringLiteral(" R%1\r").arg(i));
        QTest::qWait(2);
        if (label.text() != seen) {
            ++changes;
            seen = label.text();
        }
    }
    const qint64 elapsed = burst.elapsed();
    QVERIFY2(changes >= 1 && changes <= elapsed / kPaceMs + 2,
             qPrintable(QStringLiteral("%1 changes in %2 ms").arg(changes).arg(elapsed)));
    QTRY_COMPARE_WITH_TIMEOUT(label.text(), QStringLiteral(" R59\r"), 10 * kPaceMs);
    QTest::qWait(2 * kPaceMs);
    QCOMPARE(label.text(), QStringLiteral(" R59\r"));
}
