#include "tst_linkpanel.h"

#include "testsupport.h"
#include "tled.h"
#include "tlinkpanel.h"

#include <QLabel>
#include <QTest>
#include <QWidget>

void TestLinkPanel::lampIsTheFlag() {
    QWidget window;
    auto* lamp = new TLed(&window);
    TLinkPanel panel(*lamp, nullptr, nullptr);
    QVERIFY(!panel.Connected());
    panel.SetConnected(true);
    QVERIFY(lamp->GetOn());
    // Whatever switches the lamp switches the link's flag.
    lamp->SetOn(false);
    QVERIFY(!panel.Connected());
}

void TestLinkPanel::framesAndRateReachTheirLabels() {
    QWidget window;
    auto* lamp = new TLed(&window);
    auto* frames = new QLabel(QStringLiteral("NoFrame"), &window);
    auto* rate = new QLabel(QStringLiteral("0 Hz"), &window);
    TLinkPanel panel(*lamp, frames, rate);
    panel.ShowFrame(QStringLiteral(" Ra\r"));
    QCOMPARE(frames->text(), QStringLiteral(" Ra\r")); // the first at once
    panel.ShowFrame(QStringLiteral(" RC\r"));
    panel.ShowFrame(QStringLiteral(" WC05\r"));
    // Sooner ones wait for the pace; of those only the latest is shown.
    QCOMPARE(frames->text(), QStringLiteral(" Ra\r"));
    QTRY_COMPARE(frames->text(), QStringLiteral(" WC05\r"));
    panel.ShowRate(QStringLiteral("187 Hz"));
    QCOMPARE(rate->text(), QStringLiteral("187 Hz"));
}
