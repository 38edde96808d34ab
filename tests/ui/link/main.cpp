#include "tcomselectform.h"
#include "testsupport.h"
#include "tst_comport.h"
#include "tst_comselectform.h"
#include "tst_linkpanel.h"

int main(int argc, char** argv) {
    // The window's prompt, as the main window installs it.
    TComSelectForm::InstallAsPortPrompt();
    return RunTests<TestComSelectForm, TestComPort, TestLinkPanel>(argc, argv);
}
