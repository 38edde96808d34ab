// The bridge's parts: its link, archive, topics, writes, counters,
// diagnostics and notices. Qt Core only, no display.
#include "coresupport.h"
#include "tst_auditlog.h"
#include "tst_bridgelink.h"
#include "tst_dayarchive.h"
#include "tst_diagnostics.h"
#include "tst_historybacklog.h"
#include "tst_historywriter.h"
#include "tst_notifier.h"
#include "tst_ownercounters.h"
#include "tst_relayedupdate.h"
#include "tst_remotewrites.h"
#include "tst_topictable.h"

int main(int argc, char** argv) {
    return RunCoreTests<TestDayArchive, TestRemoteWrites, TestAuditLog, TestBridgeLink,
                        TestTopicTable, TestOwnerCounters, TestDiagnostics, TestNotifier,
                        TestHistoryBacklog, TestHistoryWriter, TestRelayedUpdate>(argc, argv);
}
