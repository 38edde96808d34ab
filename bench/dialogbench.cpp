// The link's polling rate while each kind of dialog stands over the window,
// against the rate without one, polling kolvo-sim at its line timing.
//
//   build/bench/dialogbench [--seconds N] [--rounds R]
//
// Each round measures N seconds without a dialog and N seconds with each
// kind standing, in turn, so that other work on the machine falls on all of
// them alike; the ratio printed is the median of the rounds' ratios.
// Goal: every ratio at least 0.90.

#include "benchsupport.h"
#include "soakwait.h"
#include "standingdialogs.h"
#include "tapdcomport.h"
#include "tformmain.h"
#include "tlinkconnection.h"
#include "ttransaction.h"
#include "ui_tformmain.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <vector>

namespace {

constexpr int kCom = 50;
// Time for a dialog to come up, and for the link to settle after it closed.
constexpr int kSettleMs = 300;

// Replies a second over `ms` of the event loop.
double RateOver(TFormMain& form, int ms) {
    const quint64 before = form.Link().Transaction().Replies;
    QElapsedTimer clock;
    clock.start();
    RunFor(ms);
    return double(form.Link().Transaction().Replies - before) * 1000.0 / double(clock.elapsed());
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir runtime;
    PrepareBenchEnvironment(runtime.path());
    QApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("seconds"), QStringLiteral("Seconds per measurement."),
                      QStringLiteral("N"), QStringLiteral("2")});
    parser.addOption({QStringLiteral("rounds"), QStringLiteral("Rounds."), QStringLiteral("R"),
                      QStringLiteral("3")});
    parser.process(application);
    const int ms = std::max(1, parser.value(QStringLiteral("seconds")).toInt()) * 1000;
    const int rounds = std::max(1, parser.value(QStringLiteral("rounds")).toInt());

    TKolvoSim simulator;
    if (!StartSimulator(simulator, kCom))
        return 1;
    TFormMain form;
    form.show();
    form.ComPort1->SetComNumber(kCom);
    form.ButtonStartClick();
    if (!form.Form().LedConnected->GetOn()) {
        std::fprintf(stderr, "dialogbench: no connection\n");
        return 1;
    }
    RunFor(1500); // every point read once; scanning from here on

    std::map<TDialogKind, std::vector<double>> ratios;
    std::map<TDialogKind, std::vector<double>> rates;
    std::vector<double> without;
    int failures = 0;
    for (int round = 0; round < rounds; ++round) {
        for (const TDialogKind kind : kDialogKinds) {
            const double base = RateOver(form, ms);
            without.push_back(base);
            OpenDialogOfKind(form, kind, runtime.path());
            RunFor(kSettleMs);
            QDialog* dialog = StandingDialog();
            if (!dialog) {
                std::fprintf(stderr, "dialogbench: no %s stood\n", DialogKindName(kind));
                ++failures;
                continue;
            }
            const double with = RateOver(form, ms);
            dialog->reject();
            RunFor(kSettleMs);
            rates[kind].push_back(with);
            ratios[kind].push_back(base > 0 ? with / base : 0);
        }
    }
    form.ButtonStartClick();
    RunFor(300);
    simulator.Stop();

    std::printf("polling while a dialog stands (%d rounds of %d s each, kolvo-sim at 19200 baud)\n",
                rounds, ms / 1000);
    std::printf("%-18s %10s %8s\n", "dialog", "replies/s", "ratio");
    std::printf("%-18s %10.1f %8s\n", "none", Median(without), "1");
    for (const TDialogKind kind : kDialogKinds)
        std::printf("%-18s %10.1f %8.3f\n", DialogKindName(kind), Median(rates[kind]),
                    Median(ratios[kind]));
    std::printf("goal: every ratio >= 0.90\n");
    return failures == 0 ? 0 : 1;
}
