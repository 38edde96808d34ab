#include "testsupport.h"
#include "tst_networkport.h"

int main(int argc, char** argv) {
    return RunTests<TestNetworkPort>(argc, argv);
}
