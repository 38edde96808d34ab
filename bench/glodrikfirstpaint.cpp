// The program as it starts for the user (GlodrikMain, the same library),
// with the first-paint probe on its main window: the start-up benchmark's
// stand-in for `glodrik`, which carries no benchmark code.
#include "firstpaintprobe.h"
#include "glodrikmain.h"

#include <QWidget>

int main(int argc, char** argv) {
    GlodrikWindowMade = [](QWidget& window) { TFirstPaintProbe::Install(window); };
    return GlodrikMain(argc, argv);
}
