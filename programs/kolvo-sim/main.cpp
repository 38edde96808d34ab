// kolvo-sim: plays a Kolvo controller on a pseudo-terminal for Glodrik, its tests and
// its benchmarks. See --help for the options.
#include "signalpipe.h"
#include "simoptions.h"
#include "simulator.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kolvo-sim"));

    SimOptions options;
    // Help text and error messages both come back in parsed.text; help exits 0, a parse error
    // exits 2, and a failed start further down exits 1.
    const ParseResult parsed = ParseOptions(QCoreApplication::arguments(), options);
    if (parsed.outcome == ParseResult::Help) {
        std::fputs(parsed.text.toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (parsed.outcome == ParseResult::Error) {
        std::fprintf(stderr, "kolvo-sim: %s\nTry kolvo-sim --help.\n",
                     parsed.text.toLocal8Bit().constData());
        return 2;
    }
    // The register listing needs only the parsed options, so it returns before any signal handling
    // or simulator is set up.
    if (options.listRegisters) {
        std::fputs(RegisterTable(options).toLocal8Bit().constData(), stdout);
        return 0;
    }

    // With SIGPIPE ignored, a write to a closed peer fails with an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    SignalPipe signalPipe;
    for (int number : {SIGINT, SIGTERM, SIGUSR1, SIGUSR2, SIGHUP})
        signalPipe.Catch(number);

    Simulator simulator(options);
    // The signals reach this handler through SignalPipe's Raised signal, so it runs in the event
    // loop: USR1 calls PullLine, USR2 calls PlugLine, HUP calls PrintHoldings, and INT or TERM
    // quit the loop.
    QObject::connect(&signalPipe, &SignalPipe::Raised, &simulator, [&simulator](int number) {
        if (number == SIGUSR1)
            simulator.PullLine();
        else if (number == SIGUSR2)
            simulator.PlugLine();
        else if (number == SIGHUP)
            simulator.PrintHoldings();
        else
            QCoreApplication::quit();
    });

    QString error;
    if (!simulator.Start(error)) {
        std::fprintf(stderr, "kolvo-sim: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    QCoreApplication::exec();
    // Stop runs once exec has returned, as it does after the quit call in the handler above.
    simulator.Stop();
    return 0;
}
