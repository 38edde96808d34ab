// glodrik-bridge's service port as the service runs it. Qt Core only.
#include "coresupport.h"
#include "tst_serviceprogram.h"

int main(int argc, char** argv) {
    return RunCoreTests<TestServiceProgram>(argc, argv);
}
