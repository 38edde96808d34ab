// The yardstick of the start-up benchmark: a bare Qt main window with a menu
// bar, a label and a status bar, started and measured like Glodrik.

#include "firstpaintprobe.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("&Fil"));
    window.setCentralWidget(new QLabel(QStringLiteral("Glodrik")));
    window.statusBar();
    TFirstPaintProbe::InstallIfAsked(window);
    window.showMaximized();
    return application.exec();
}
