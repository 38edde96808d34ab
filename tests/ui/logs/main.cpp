#include "testsupport.h"
#include "tst_eventtable.h"
#include "tst_freetext.h"
#include "tst_parameterfile.h"
#include "tst_servicereport.h"

int main(int argc, char** argv) {
    return RunTests<TestParameterFile, TestFreeText, TestEventTable, TestServiceReport>(argc, argv);
}
