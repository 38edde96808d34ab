/*
 * One test executable that hands four log-page test classes to RunTests and exits with its result.
 */
#include "testsupport.h"
#include "tst_eventtable.h"
#include "tst_freetext.h"
#include "tst_parameterreview.h"
#include "tst_servicereport.h"

int main(int argc, char** argv) {
    return RunTests<TestParameterReview, TestFreeText, TestEventTable, TestServiceReport>(argc, argv);
}
