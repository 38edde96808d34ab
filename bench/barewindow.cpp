// The yardstick of the start-up benchmark: a bare Qt main window with a menu
// bar, a label and a status bar, started and measured like Glodrik.
//
// With --form it builds Glodrik's window form instead of the label: every
// control and page, but none of the program behind them. That shows what
// Qt itself takes to build and paint those controls.

#include "firstpaintprobe.h"
#include "ui_tformmain.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QMainWindow window;
    Ui::TFormMain form;
    if (QApplication::arguments().contains(QStringLiteral("--form"))) {
        Q_INIT_RESOURCE(glodrik);
        form.setupUi(&window);
    } else {
        window.menuBar()->addMenu(QStringLiteral("&Fil"));
        window.setCentralWidget(new QLabel(QStringLiteral("Glodrik")));
        window.statusBar();
    }
    TFirstPaintProbe::Install(window);
    window.showMaximized();
    return application.exec();
}
