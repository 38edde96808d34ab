// glodrik-bridge as the service runs it, against the simulator, a real MQTT
// broker and a real SMTP server. Qt Core only, no display.
#include "coresupport.h"
#include "tst_bridgeprogram.h"

int main(int argc, char** argv) {
    return RunCoreTests<TestBridgeProgram>(argc, argv);
}
