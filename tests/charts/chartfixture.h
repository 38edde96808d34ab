#pragma once

#include "tchart.h"

#include <QCoreApplication>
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
