// The bridge: its link, archive, topics and writes, and the program itself
// against the simulator and a real MQTT broker. Qt Core only, no display.
#include "coresupport.h"
#include "tst_auditlog.h"
#include "tst_bridgelink.h"
#include "tst_bridgeprogram.h"
#include "tst_dayarchive.h"
#include "tst_diagnostics.h"
#include "tst_notifier.h"
#include "tst_ownercounters.h"
#include "tst_remotewrites.h"
#include "tst_topictable.h"

int main(int argc, char** argv) {
    return RunCoreTests<TestDayArchive, TestRemoteWrites, TestAuditLog, TestBridgeLink,
                        TestBridgeProgram, TestTopicTable, TestOwnerCounters, TestDiagnostics,
                        TestNotifier>(argc, argv);
}
