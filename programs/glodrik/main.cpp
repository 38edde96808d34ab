/*
 * Entry point that passes the command line to GlodrikMain and returns its exit status.
 */
#include "glodrikmain.h"

int main(int argc, char** argv) {
    return GlodrikMain(argc, argv);
}
