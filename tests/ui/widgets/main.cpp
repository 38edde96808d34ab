/*
 * Runs the four widget test classes through RunTests with the command-line arguments, returning
 * its result.
 */
#include "testsupport.h"
#include "tst_messagebox.h"
#include "tst_pacedlabeltext.h"
#include "tst_points.h"
#include "tst_tled.h"

int main(int argc, char** argv) {
    return RunTests<TestLed, TestMessageBox, TestPacedLabelText, TestPoints>(argc, argv);
}
