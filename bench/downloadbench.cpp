// Downloads a 412-line program file to kolvo-sim's boot loader through the
// download dialog, with the simulator's 19200-baud line timing, and prints
// the total time against the time the characters need on the wire.
//
//   build/bench/downloadbench
//
// Each line goes out character by character while its echo comes back, so a
// line needs at least (length + 2) character times on the wire: the line,
// the echo of its last character and the status. That is the floor the
// overhead is measured against; the characters sent and received one after
// the other are printed too, and the time the check of the whole file
// before sending takes on its own.

#include "benchsupport.h"
#include "programfilebench.h"
#include "recordcheck.h"
#include "tapdcomport.h"
#include "tdownloadform.h"
#include "tmessagebox.h"
#include "ui_tdownloadform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kCom = 49;
constexpr double kCharTime = 10.0 / 19200.0;

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir runtime;
    PrepareBenchEnvironment(runtime.path());
    QApplication application(argc, argv);

    const QString path = runtime.filePath(QStringLiteral("program.hex"));
    const QList<QByteArray> lines = WriteBenchProgram(path);

    TKolvoSim simulator;
    if (!StartSimulator(simulator, kCom, {QStringLiteral("--bootloader")}))
        return 1;

    QString outcome;
    TMessageBox::Override = [&](TMessageBox::TKind, const QString& text, bool) {
        outcome = text.section(u'!', 0, 0);
        return true;
    };
    QPointer<TDownLoadForm> form(new TDownLoadForm);
    form->ApdComPort1->SetComNumber(kCom);
    // The limit first: the file is checked against it as it is loaded.
    form->FAddressLimit = 16384;
    form->LoadProgramFile(path);
    form->show();
    const QString count = form->Form().LabelStorlek->text();

    // The check of the whole file before the port opens, on its own: part
    // of the total below, and timed here over many runs.
    constexpr int kChecks = 1000;
    int refused = 0;
    QElapsedTimer checkTimer;
    checkTimer.start();
    for (int i = 0; i < kChecks; ++i)
        refused += CheckProgramLines(form->FLines, form->FAddressLimit).has_value();
    const double checkSeconds = double(checkTimer.nsecsElapsed()) / 1e9 / kChecks;

    QElapsedTimer timer;
    timer.start();
    form->ButtonStartClick();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    simulator.Stop();

    qint64 sent = 0;
    for (const QByteArray& line : lines)
        sent += line.size();
    const double floor = double(sent + 2 * lines.size()) * kCharTime;
    const double sequential = double(2 * sent + lines.size()) * kCharTime;
    std::printf("lines                  %s\n", qPrintable(count));
    std::printf("outcome                %s\n", qPrintable(outcome));
    std::printf("characters sent        %lld\n", static_cast<long long>(sent));
    std::printf("total time             %.3f s\n", seconds);
    std::printf("wire time, echo alongside  %.3f s\n", floor);
    std::printf("overhead               %.1f %% (goal <= 10 %%)\n", 100.0 * (seconds / floor - 1));
    std::printf("check before sending   %.1f us, %.4f %% of the total (%s)\n", checkSeconds * 1e6,
                100.0 * checkSeconds / seconds, refused ? "refused" : "accepted");
    std::printf("wire time, one after the other  %.3f s (ratio %.2f)\n", sequential,
                seconds / sequential);
    return 0;
}
