// "Fil → Öppna arkiv…" in the window, for a month of the bridge's day files:
// the time from the command to both charts drawn, and the longest the
// window's event loop stood still meanwhile (a 10 ms timer's late ticks).
//
//   build/bench/archivebench [days, default 31]
//
// Goal: a month open in at most 2 s, the window alive meanwhile.

#include "benchsupport.h"
#include "dayfiles.h"
#include "tarchivecommand.h"
#include "tchart.h"
#include "tformmain.h"
#include "ui_tformmain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

int main(int argc, char** argv) {
    QTemporaryDir runtime;
    PrepareBenchEnvironment(runtime.path());
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const int days = arguments.size() > 1 ? std::max(1, arguments[1].toInt()) : 31;
    QTemporaryDir folder;
    const QDate first(2026, 11, 1);
    const qint64 bytes = WriteDayFiles(folder.path(), first, days);
    if (bytes < 0)
        return 1;

    TFormMain form;
    form.resize(1200, 800);
    form.show();
    Ui::TFormMain& ui = form.Form();

    // The event loop's stalls: how late a 10 ms tick came at most.
    QElapsedTimer sinceTick;
    qint64 longestMs = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longestMs = std::max(longestMs, sinceTick.elapsed());
        sinceTick.restart();
    });
    QElapsedTimer clock;
    double readSeconds = 0;
    double seconds = 0;
    // Each chart drawn on its page, one after the other, each once its page
    // has been laid out by the event loop; then the end.
    std::function<void(int)> draw = [&](int which) {
        if (which == 2) {
            seconds = double(clock.nsecsElapsed()) / 1e9;
            tick.stop();
            QCoreApplication::quit();
            return;
        }
        TChart* chart = which == 0 ? ui.Chart1 : ui.Chart2;
        ui.PageControl1->setCurrentWidget(which == 0 ? ui.TabSheet4 : ui.TabSheet3);
        QTimer::singleShot(0, [&, chart, which] {
            chart->replot(QCustomPlot::rpImmediateRefresh);
            draw(which + 1);
        });
    };
    // Whether the read is over, looked at every tick.
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (form.Archive().Job())
            return;
        watch.stop();
        readSeconds = double(clock.nsecsElapsed()) / 1e9;
        draw(0);
    });
    // The window settled first.
    QTimer::singleShot(400, [&] {
        clock.start();
        sinceTick.start();
        tick.start();
        form.Archive().Read(folder.path(), first, first.addDays(days - 1));
        watch.start();
    });
    QApplication::exec();

    std::printf("archivebench: %d day files (%.0f MiB) opened in the window\n", days,
                double(bytes) / (1024 * 1024));
    std::printf("  read and taken over %.2f s, both charts drawn at %.2f s (goal: at most 2 s)\n",
                readSeconds, seconds);
    std::printf("  the event loop's longest stall meanwhile %lld ms; %s\n",
                static_cast<long long>(longestMs - 10), qPrintable(form.Archive().Summary()));
    return 0;
}
