#include "testsupport.h"
#include "tst_bridgeservice.h"
#include "tst_networkport.h"
#include "tst_networkwindow.h"

int main(int argc, char** argv) {
    // The logs' journals go to a folder of the tests' own.
    StateFolderScope state;
    return RunTests<TestNetworkPort, TestNetworkWindow, TestBridgeService>(argc, argv);
}
