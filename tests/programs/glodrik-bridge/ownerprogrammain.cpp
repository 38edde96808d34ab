// The owner's side of glodrik-bridge as the service runs it, against the
// simulator, a real MQTT broker and a real SMTP server. Qt Core only.
#include "coresupport.h"
#include "tst_ownerprogram.h"

int main(int argc, char** argv) {
    return RunCoreTests<TestOwnerProgram>(argc, argv);
}
