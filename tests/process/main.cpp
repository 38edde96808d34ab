#include "testsupport.h"
#include "tst_pointlist.h"
#include "tst_points.h"

int main(int argc, char** argv) {
    return RunTests<TestPoints, TestPointList>(argc, argv);
}
