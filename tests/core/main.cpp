// The core's tests: points, the point list, the link and its helpers, the
// log files, parameter files, series values, the CSV and the journal, the
// events and the burner's statistics, under a core application, with no
// window and no display.
#include "coresupport.h"
#include "tst_archivereader.h"
#include "tst_burnersim.h"
#include "tst_burnerstatistics.h"
#include "tst_corepoints.h"
#include "tst_csvfile.h"
#include "tst_eventfeed.h"
#include "tst_eventhistory.h"
#include "tst_eventlines.h"
#include "tst_eventtimer.h"
#include "tst_journal.h"
#include "tst_liveseries.h"
#include "tst_logfile.h"
#include "tst_numbertext.h"
#include "tst_parameterfile.h"
#include "tst_pointlist.h"
#include "tst_pointvalues.h"
#include "tst_recorder.h"
#include "tst_replypace.h"
#include "tst_telnetcomport.h"
#include "tst_networkports.h"
#include "tst_scheduler.h"
#include "tst_seriesvalues.h"
#include "tst_transaction.h"

int main(int argc, char** argv) {
    return RunCoreTests<TestNumberText, TestCorePoints, TestPointValues, TestPointList,
                        TestEventTimer, TestReplyPace, TestTransaction, TestScheduler, TestLogFile,
                        TestCsvFile, TestJournal, TestRecorder, TestParameterFile, TestSeriesValues,
                        TestEventHistory, TestEventFeed, TestBurnerStatistics, TestEventLines,
                        TestBurnerSimulation, TestLiveSeries, TestArchiveReader, TestTelnetComPort,
                        TestNetworkPorts>(argc, argv);
}
