/*
 * Runs the three widget test classes in one program and returns the result of RunTests.
 */
#include "testsupport.h"
#include "tst_messagebox.h"
#include "tst_repaintpace.h"
#include "tst_tled.h"

int main(int argc, char** argv) {
    return RunTests<TestLed, TestMessageBox, TestRepaintPace>(argc, argv);
}
