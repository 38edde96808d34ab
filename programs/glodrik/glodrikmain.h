#pragma once

#include <functional>

class QWidget;

// The program from start to end: the application object, the main window and
// the event loop. A failure while starting is shown in the error box while
// the application object still lives, and the program then ends with 1.
int GlodrikMain(int& argc, char** argv);

// The help text compiled into the program (":/help/GLODRIK.HLP"), made
// ready; GlodrikMain does it, and so does a test that opens the help.
void GlodrikResources();

// Runs once the application object exists, before the main window is built;
// a test makes start-up fail here.
extern std::function<void()> GlodrikBeforeWindow;

// Runs once the main window is built, before it shows; the start-up
// benchmark watches its first paint here.
extern std::function<void(QWidget& window)> GlodrikWindowMade;
