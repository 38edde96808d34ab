// Polls kolvo-sim through Glodrik's own link for a while and prints the
// transaction rate, how close it comes to what the 19200-baud line allows,
// and the CPU time Glodrik spends per second of polling.
//
//   build/bench/linkbench [--seconds N] [--fast] [--show] [--skeleton] [--rests]
//
// --fast takes the simulator's line timing away: the rate is then what the
// program itself sustains. --skeleton then polls the same simulator for as
// long with only the structure of the link (TLinkSkeleton): what that
// structure costs on this machine by itself. --rests then polls in turns
// with the reply wait's rests and without them (waking for every character)
// and prints what each costs: line use, CPU and wake-ups.

#include "benchsupport.h"
#include "linkskeleton.h"
#include "pointtable.h"
#include "soakwait.h"
#include "tapdcomport.h"
#include "tformmain.h"
#include "tglodrikapplication.h"
#include "tlinkconnection.h"
#include "ui_tformmain.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <exception>
#include <functional>
#include <utility>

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

// What polling cost over a stretch of time.
struct TPolling {
    bool Measured = false;
    double Elapsed = 0; // seconds
    double Replies = 0;
    double Chars = 0; // request and reply characters
    double Sleeps = 0;
    double Cpu = 0;   // seconds
    double Waits = 0; // seconds from a request to its reply's end, summed
    double Rate() const { return Replies / Elapsed; }
    double CharsEach() const { return Replies > 0 ? Chars / Replies : 0; }
    double WakeUps() const { return Replies > 0 ? Sleeps / Replies : 0; }
    double CpuPercent() const { return 100.0 * Cpu / Elapsed; }
};

// Lets the polling run for `seconds`; `counts` gives the replies and the
// characters so far.
TPolling Measure(
    int seconds, const std::function<std::pair<quint64, quint64>()>& counts,
    const std::function<double()>& waits = [] { return 0.0; }) {
    const auto [replies0, chars0] = counts();
    const double waits0 = waits();
    const double cpu0 = CpuSeconds();
    const double sleeps0 = Sleeps();
    QElapsedTimer wall;
    wall.start();
    RunFor(seconds * 1000);
    TPolling polling;
    polling.Elapsed = double(wall.elapsed()) / 1000.0;
    polling.Cpu = CpuSeconds() - cpu0;
    polling.Sleeps = Sleeps() - sleeps0;
    const auto [replies, chars] = counts();
    polling.Replies = double(replies - replies0);
    polling.Chars = double(chars - chars0);
    polling.Waits = waits() - waits0;
    polling.Measured = polling.Replies > 0;
    return polling;
}

// Polls the simulator's port with the link's structure alone: the points
// the window scans all the time, in turn.
TPolling PollWithSkeleton(int seconds) {
    TApdComPort port;
    port.AutoOpen = false;
    port.SetComNumber(kCom);
    try {
        port.SetOpen(true);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "linkbench: the skeleton could not open the port: %s\n", error.what());
        return {};
    }
    QByteArray codes;
    for (const PointRow& row : kPointTable)
        if (row.Scan == ScanMode::On)
            codes += row.MsgCode;
    TLinkSkeleton link(port, codes);
    link.Start();
    RunFor(1500);
    const TPolling polling =
        Measure(seconds, [&link] { return std::pair(link.Replies, link.Chars); });
    link.Stop();
    return polling;
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir runtime;
    PrepareBenchEnvironment(runtime.path());
    // As the program starts (GlodrikMain).
    TGlodrikApplication::ReadTimeZoneOnce();
    QApplication application(argc, argv);

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("seconds"), QStringLiteral("Seconds to measure."),
                      QStringLiteral("N"), QStringLiteral("10")});
    parser.addOption({QStringLiteral("fast"), QStringLiteral("No line timing in the simulator.")});
    parser.addOption(
        {QStringLiteral("skeleton"),
         QStringLiteral("Then poll with the link's structure alone, for comparison.")});
    parser.addOption({QStringLiteral("rests"),
                      QStringLiteral("Then poll in turns with and without the wait's rests.")});
    parser.addOption({QStringLiteral("show"),
                      QStringLiteral("Show the window while polling (the real painting).")});
    parser.process(application);
    const int seconds = std::max(1, parser.value(QStringLiteral("seconds")).toInt());
    const bool fast = parser.isSet(QStringLiteral("fast"));
    const bool shown = parser.isSet(QStringLiteral("show"));
    const bool skeleton = parser.isSet(QStringLiteral("skeleton"));
    const bool rests = parser.isSet(QStringLiteral("rests"));

    TKolvoSim simulator;
    QStringList options;
    if (fast)
        options << QStringLiteral("--fast");
    if (!StartSimulator(simulator, kCom, options))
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
    const auto counts = [&] {
        return std::pair(link.Transaction().Replies,
                         form.ComPort1->CharsSent() + form.ComPort1->CharsReceived());
    };
    const auto waits = [&] {
        return std::chrono::duration<double>(link.Transaction().ReplyWaits).count();
    };
    const TPolling polling = Measure(seconds, counts, waits);
    // In turns, so that both settings see the same state of the machine.
    QList<TPolling> withRests, withoutRests;
    if (rests) {
        for (int turn = 0; turn < 3; ++turn) {
            for (bool resting : {false, true}) {
                link.Transaction().Rests = resting;
                RunFor(200);
                (resting ? withRests : withoutRests) << Measure(seconds, counts);
            }
        }
        link.Transaction().Rests = true;
    }

    form.ButtonStartClick();
    RunFor(300);
    form.ComPort1->SetOpen(false); // the skeleton opens the same port
    const TPolling bare = skeleton ? PollWithSkeleton(seconds) : TPolling();
    simulator.Stop();

    const double lineLimit = polling.CharsEach() > 0 ? kCharsPerSecond / polling.CharsEach() : 0;
    std::printf("line timing            %s\n", fast ? "off (--fast)" : "19200 baud 8N1");
    std::printf("window                 %s (%s)\n", shown ? "shown" : "not shown",
                qPrintable(QGuiApplication::platformName()));
    std::printf("measured               %.1f s\n", polling.Elapsed);
    std::printf("transactions           %.0f (%.1f per second)\n", polling.Replies, polling.Rate());
    std::printf("characters each        %.2f (request and reply)\n", polling.CharsEach());
    if (!fast) {
        std::printf("line limit             %.1f transactions per second\n", lineLimit);
        std::printf("ratio to line limit    %.3f (goal >= 0.95)\n", polling.Rate() / lineLimit);
    }
    if (!fast && polling.Replies > 0) {
        // Where a transaction's time goes: the reply wait (the line, the
        // simulator and the pseudo-terminal) and Glodrik's own turn-around.
        const double each = polling.Elapsed / polling.Replies * 1e6;
        const double wait = polling.Waits / polling.Replies * 1e6;
        std::printf("each transaction       %.0f us: the line needs %.0f, the reply came "
                    "after %.0f,\n                       Glodrik took %.0f to the next request "
                    "(%.3f of the time)\n",
                    each, polling.CharsEach() / kCharsPerSecond * 1e6, wait, each - wait,
                    (each - wait) / each);
    }
    std::printf("wake-ups               %.1f per transaction (threads going to sleep)\n",
                polling.WakeUps());
    std::printf("Glodrik CPU            %.2f %% of one core (goal <= 2 %%)\n",
                polling.CpuPercent());
    if (rests) {
        std::printf("the reply wait, in %d turns of %d s each:\n", int(withRests.size()), seconds);
        std::printf("  %-22s %-14s %-14s %s\n", "setting", "line use", "CPU %",
                    "wake-ups per transaction");
        for (const auto& [name, runs] : {std::pair{"rests (as shipped)", withRests},
                                         std::pair{"a wake per character", withoutRests}}) {
            double use[2] = {1e9, 0}, cpu[2] = {1e9, 0}, wakes[2] = {1e9, 0};
            for (const TPolling& run : runs) {
                const double u = run.Rate() * run.CharsEach() / kCharsPerSecond;
                use[0] = std::min(use[0], u), use[1] = std::max(use[1], u);
                cpu[0] = std::min(cpu[0], run.CpuPercent()),
                cpu[1] = std::max(cpu[1], run.CpuPercent());
                wakes[0] = std::min(wakes[0], run.WakeUps()),
                wakes[1] = std::max(wakes[1], run.WakeUps());
            }
            std::printf("  %-22s %.3f-%.3f    %.2f-%.2f      %.1f-%.1f\n", name, use[0], use[1],
                        cpu[0], cpu[1], wakes[0], wakes[1]);
        }
    }
    if (bare.Measured) {
        std::printf("the link's structure alone (no window, points or frames):\n");
        std::printf("  transactions         %.1f per second, %.2f characters each, "
                    "%.3f of the line limit\n",
                    bare.Rate(), bare.CharsEach(),
                    bare.Rate() * bare.CharsEach() / kCharsPerSecond);
        std::printf("  wake-ups             %.1f per transaction\n", bare.WakeUps());
        std::printf("  CPU                  %.2f %% of one core\n", bare.CpuPercent());
        std::printf("  Glodrik to it        %.2f\n", polling.CpuPercent() / bare.CpuPercent());
    }
    return 0;
}
