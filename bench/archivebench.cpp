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
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    // The event loop's stalls: how late a 10 ms tick came at most.
    QElapsedTimer sinceTick;
    qint64 longestMs = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longestMs = std::max(longestMs, sinceTick.elapsed());
        sinceTick.restart();
    });
    QElapsedTimer clock;
    clock.start();
    sinceTick.start();
    tick.start(10);
    form.Archive().Read(folder.path(), first, first.addDays(days - 1));
    while (form.Archive().Job())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double readSeconds = double(clock.nsecsElapsed()) / 1e9;
    // The first draw of both charts over the whole span, each on its page.
    Ui::TFormMain& ui = form.Form();
    for (TChart* chart : {ui.Chart1, ui.Chart2}) {
        ui.PageControl1->setCurrentWidget(chart == ui.Chart1 ? ui.TabSheet4 : ui.TabSheet3);
        QCoreApplication::processEvents();
        chart->replot(QCustomPlot::rpImmediateRefresh);
    }
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    tick.stop();

    std::printf("archivebench: %d day files (%.0f MiB) opened in the window\n", days,
                double(bytes) / (1024 * 1024));
    std::printf("  read and taken over %.2f s, both charts drawn at %.2f s (goal: at most 2 s)\n",
                readSeconds, seconds);
    std::printf("  the event loop's longest stall meanwhile %lld ms; %s\n",
                static_cast<long long>(longestMs - 10), qPrintable(form.Archive().Summary()));
    return 0;
}
