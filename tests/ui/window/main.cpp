#include "glodrikmain.h"
#include "testsupport.h"
#include "tst_application.h"
#include "tst_archivecommand.h"
#include "tst_connection.h"
#include "tst_csvexport.h"
#include "tst_filedialogs.h"
#include "tst_filesafety.h"
#include "tst_formmain.h"
#include "tst_logcommands.h"
#include "tst_logsafety.h"
#include "tst_measuredlink.h"
#include "tst_parametercommands.h"
#include "tst_updatecommand.h"
#include "tst_windowevents.h"
#include "tst_windowvalues.h"

int main(int argc, char** argv) {
    // The help text the window's help opens.
    GlodrikResources();
    // What the program remembers goes to a folder of the tests' own.
    ConfigFolderScope config;
    // The application object under test is the one the tests run in.
    TGlodrikApplication application(argc, argv);
    // The logs' journals go to a folder of the tests' own.
    StateFolderScope state;
    int status = 0;
    status |= RunTest<TestApplication>(argc, argv);
    status |= RunTest<TestFileDialogs>(argc, argv);
    status |= RunTest<TestFormMain>(argc, argv);
    status |= RunTest<TestConnection>(argc, argv);
    status |= RunTest<TestUpdateCommand>(argc, argv);
    status |= RunTest<TestLogCommands>(argc, argv);
    status |= RunTest<TestLogSafety>(argc, argv);
    status |= RunTest<TestCsvExport>(argc, argv);
    status |= RunTest<TestWindowValues>(argc, argv);
    status |= RunTest<TestWindowEvents>(argc, argv);
    status |= RunTest<TestParameterCommands>(argc, argv);
    status |= RunTest<TestMeasuredLink>(argc, argv);
    status |= RunTest<TestFileSafety>(argc, argv);
    status |= RunTest<TestArchiveCommand>(argc, argv);
    return status;
}
