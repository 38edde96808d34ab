// Polls kolvo-sim through Glodrik's own link for a while and prints the
// transaction rate, how close it comes to what the 19200-baud line allows,
// and the CPU time Glodrik spends per second of polling.
//
//   build/bench/linkbench [--seconds N] [--fast] [--show] [--skeleton]
//
// --fast takes the simulator's line timing away: the rate is then what the
// program itself sustains. --skeleton then polls the same simulator for as
// long with only the structure of the link (TLinkSkeleton): what that
// structure costs on this machine by itself.

#include "benchsupport.h"
#include "linkskeleton.h"
#include "pointtable.h"
#include "tapdcomport.h"
#include "tformmain.h"
#include "tlinkconnection.h"
#include "ui_tformmain.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

namespace {

constexpr int kCom = 50;
constexpr double kCharsPerSecond = 19200.0 / 10.0; // 8N1: ten bits a character

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Times a thread of the process went to sleep waiting (voluntary context
// switches, all threads): the wake-ups that polling costs.
double Sleeps() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_nvcsw);
}

// Runs the event loop as the program does, for `ms` milliseconds.
void RunFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct TSkeletonFigures {
    bool Measured = false;
    double Rate = 0;
    double CharsEach = 0;
    double WakeUps = 0;
    double CpuPercent = 0;
};

// Polls the simulator's port with the link's structure alone: the points
// the window scans all the time, in turn.
TSkeletonFigures PollWithSkeleton(int seconds) {
    TApdComPort port;
    port.AutoOpen = false;
    port.SetComNumber(kCom);
    port.SetOpen(true);
    if (!port.Open()) {
        std::fprintf(stderr, "linkbench: the skeleton could not open the port\n");
        return {};
    }
    QByteArray codes;
    for (const PointRow& row : kPointTable)
        if (row.Scan == ScanMode::On)
            codes += row.MsgCode;
    TLinkSkeleton link(port, codes);
    link.Start();
    RunFor(1500);
    const quint64 replies0 = link.Replies;
    const quint64 chars0 = link.Chars;
    const double cpu0 = CpuSeconds();
    const double sleeps0 = Sleeps();
    QElapsedTimer wall;
    wall.start();
    RunFor(seconds * 1000);
    const double elapsed = double(wall.elapsed()) / 1000.0;
    const double cpu = CpuSeconds() - cpu0;
    const double sleeps = Sleeps() - sleeps0;
    const double replies = double(link.Replies - replies0);
    const double chars = double(link.Chars - chars0);
    link.Stop();
    if (replies <= 0)
        return {};
    return {true, replies / elapsed, chars / replies, sleeps / replies, 100.0 * cpu / elapsed};
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir runtime;
    PrepareBenchEnvironment(runtime.path());
    QApplication application(argc, argv);

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("seconds"), QStringLiteral("Seconds to measure."),
                      QStringLiteral("N"), QStringLiteral("10")});
    parser.addOption({QStringLiteral("fast"), QStringLiteral("No line timing in the simulator.")});
    parser.addOption({QStringLiteral("skeleton"),
                      QStringLiteral("Then poll with the link's structure alone, for comparison.")});
    parser.addOption({QStringLiteral("show"),
                      QStringLiteral("Show the window while polling (the real painting).")});
    parser.process(application);
    const int seconds = std::max(1, parser.value(QStringLiteral("seconds")).toInt());
    const bool fast = parser.isSet(QStringLiteral("fast"));
    const bool shown = parser.isSet(QStringLiteral("show"));
    const bool skeleton = parser.isSet(QStringLiteral("skeleton"));

    QProcess simulator;
    QStringList arguments{QStringLiteral("--com"), QString::number(kCom)};
    if (fast)
        arguments << QStringLiteral("--fast");
    if (!StartSimulator(simulator, arguments))
        return 1;

    TFormMain form;
    if (shown)
        form.show();
    form.ComPort1->SetComNumber(kCom);
    form.ButtonStartClick();
    if (!form.Form().LedConnected->GetOn()) {
        std::fprintf(stderr, "linkbench: no connection\n");
        return 1;
    }
    RunFor(1500); // every point read once; scanning from here on

    TLinkConnection& link = form.Link();
    const quint64 replies0 = link.Transaction().Replies;
    const quint64 chars0 = form.ComPort1->CharsSent() + form.ComPort1->CharsReceived();
    const double cpu0 = CpuSeconds();
    const double sleeps0 = Sleeps();
    QElapsedTimer wall;
    wall.start();
    RunFor(seconds * 1000);
    const double elapsed = double(wall.elapsed()) / 1000.0;
    const double cpu = CpuSeconds() - cpu0;
    const double sleeps = Sleeps() - sleeps0;
    const double replies = double(link.Transaction().Replies - replies0);
    const double chars =
        double(form.ComPort1->CharsSent() + form.ComPort1->CharsReceived() - chars0);

    form.ButtonStartClick();
    RunFor(300);
    const TSkeletonFigures bare = skeleton ? PollWithSkeleton(seconds) : TSkeletonFigures();
    simulator.terminate();
    simulator.waitForFinished(5000);

    const double rate = replies / elapsed;
    const double charsPerTransaction = replies > 0 ? chars / replies : 0;
    const double lineLimit = charsPerTransaction > 0 ? kCharsPerSecond / charsPerTransaction : 0;
    std::printf("line timing            %s\n", fast ? "off (--fast)" : "19200 baud 8N1");
    std::printf("window                 %s (%s)\n", shown ? "shown" : "not shown",
                qPrintable(QGuiApplication::platformName()));
    std::printf("measured               %.1f s\n", elapsed);
    std::printf("transactions           %.0f (%.1f per second)\n", replies, rate);
    std::printf("characters each        %.2f (request and reply)\n", charsPerTransaction);
    if (!fast) {
        std::printf("line limit             %.1f transactions per second\n", lineLimit);
        std::printf("ratio to line limit    %.3f (goal >= 0.93)\n", rate / lineLimit);
    }
    std::printf("wake-ups               %.1f per transaction (threads going to sleep)\n",
                replies > 0 ? sleeps / replies : 0);
    std::printf("Glodrik CPU            %.2f %% of one core (goal <= 2 %%)\n",
                100.0 * cpu / elapsed);
    if (bare.Measured) {
        std::printf("the link's structure alone (no window, points or frames):\n");
        std::printf("  transactions         %.1f per second, %.2f characters each\n",
                    bare.Rate, bare.CharsEach);
        std::printf("  wake-ups             %.1f per transaction\n", bare.WakeUps);
        std::printf("  CPU                  %.2f %% of one core\n", bare.CpuPercent);
        std::printf("  Glodrik to it        %.2f\n",
                    bare.CpuPercent > 0 ? 100.0 * cpu / elapsed / bare.CpuPercent : 0);
    }
    return 0;
}
