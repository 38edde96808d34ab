#include "testsupport.h"
#include "tst_csvfile.h"
#include "tst_freetext.h"
#include "tst_journal.h"
#include "tst_logfile.h"
#include "tst_parameterfile.h"

int main(int argc, char** argv) {
    return RunTests<TestLogFile, TestParameterFile, TestFreeText, TestJournal, TestCsvFile>(argc,
                                                                                            argv);
}
