/*
 * One test executable that runs TestUpdate through RunTests.
 */
#include "testsupport.h"
#include "tst_update.h"

int main(int argc, char** argv) {
    return RunTests<TestUpdate>(argc, argv);
}
