#include "tcomselectform.h"
#include "testsupport.h"
#include "tst_comport.h"
#include "tst_comselectform.h"
#include "tst_eventtimer.h"
#include "tst_replypace.h"
#include "tst_scheduler.h"
#include "tst_transaction.h"

int main(int argc, char** argv) {
    // The window's prompt, as the main window installs it.
    TComSelectForm::InstallAsPortPrompt();
    return RunTests<TestEventTimer, TestReplyPace, TestComSelectForm, TestComPort, TestTransaction,
                    TestScheduler>(argc, argv);
}
