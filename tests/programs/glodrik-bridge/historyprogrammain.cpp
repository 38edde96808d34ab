// glodrik-bridge as the service runs it, against the simulator, a real MQTT
// broker and a real time-series database. Qt Core only, no display.
#include "coresupport.h"
#include "tst_historyprogram.h"

int main(int argc, char** argv) {
    return RunCoreTests<TestHistoryProgram>(argc, argv);
}
