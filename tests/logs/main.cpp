#include "testsupport.h"
#include "tst_eventtable.h"
#include "tst_freetext.h"
#include "tst_parameterfile.h"

int main(int argc, char** argv) {
    return RunTests<TestParameterFile, TestFreeText, TestEventTable>(argc, argv);
}
