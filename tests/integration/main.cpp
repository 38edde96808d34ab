#include "testsupport.h"
#include "tst_journalcrash.h"
#include "tst_simulatorbootloader.h"
#include "tst_simulatorlink.h"
#include "tst_simulatorwindow.h"

int main(int argc, char** argv) {
    // The logs' journals go to a folder of the tests' own.
    StateFolderScope state;
    return RunTests<TestSimulatorLink, TestSimulatorWindow, TestSimulatorBootLoader,
                    TestJournalCrash>(argc, argv);
}
