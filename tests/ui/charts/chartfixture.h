#pragma once

#include "tchart.h"
#include "tchartreadout.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QStringList>
#include <QTest>

// A shown chart with one series on its left axis, fixed 500..800.
struct ChartFixture {
    ChartFixture() {
        chart.resize(640, 400);
        chart.SetFixedRange(chart.yAxis, 500, 800);
        series = chart.AddSeries(QStringLiteral("Temp"), chart.yAxis, clRed);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
    }
    void Settle() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    TChart chart;
    TChartSeries* series = nullptr;
};

// The mouse moving over the chart with no button pressed.
inline void MouseMove(TChart& chart, const QPointF& at) {
    QMouseEvent move(QEvent::MouseMove, at, chart.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&chart, &move);
}

// The texts of a readout's lines.
inline QStringList Texts(const QList<TChartReadout::TLine>& lines) {
    QStringList texts;
    for (const TChartReadout::TLine& line : lines)
        texts << line.Text;
    return texts;
}
