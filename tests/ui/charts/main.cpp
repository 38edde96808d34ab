/*
 * Hands the five chart test classes and the command line to RunTests and returns its result.
 */
#include "testsupport.h"
#include "tst_chart.h"
#include "tst_chartlines.h"
#include "tst_chartreadout.h"
#include "tst_eventmarks.h"
#include "tst_seriesdata.h"

int main(int argc, char** argv) {
    return RunTests<TestChart, TestChartLines, TestSeriesData, TestChartReadout, TestEventMarks>(
        argc, argv);
}
