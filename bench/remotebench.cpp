// A network port against the round trip of the network: kolvo-sim served by
// ser2net, and by glodrik-bridge's service port, each reached through a
// relay of this bench's own that holds every chunk for half the round trip
// in each direction (this kernel has no netem). Prints, at 0, 20 and 50 ms
// round trip, the transactions a second against the ideal 1 / (line time +
// round trip), with the serial port itself for reference, and what each far
// end adds to a transaction; then a 412-line program update at 50 ms
// through each against the local time plus one round trip a line.
//
//   build/bench/remotebench [seconds per case, default 5]

#include "benchsupport.h"
#include "bridgeservice.h"
#include "delayrelay.h"
#include "linkskeleton.h"
#include "networkports.h"
#include "programfilebench.h"
#include "ser2net.h"
#include "soakwait.h"
#include "tapdcomport.h"
#include "tdownloadform.h"
#include "tmessagebox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kCom = 43;
constexpr int kBootCom = 42;
constexpr double kCharTime = 10.0 / 19200.0;

struct TRate {
    double PerSecond = 0;
    double LineSeconds = 0; // the wire time of one transaction's characters
};

// Polls port `number` with the link's structure (TLinkSkeleton: a worker
// thread handing each transaction over, the reply slept through until due)
// for `seconds`: the rate, and the line time of a transaction's characters.
TRate Measure(int number, double seconds) {
    TApdComPort port;
    port.AutoOpen = false;
    port.SetComNumber(quint16(number));
    port.SetOpen(true);
    TLinkSkeleton link(port, "CaVA");
    link.Start();
    RunFor(1000); // each kind's reply time learnt
    const quint64 replies0 = link.Replies, chars0 = link.Chars;
    QElapsedTimer clock;
    clock.start();
    RunFor(int(seconds * 1000));
    const double elapsed = double(clock.nsecsElapsed()) / 1e9;
    const quint64 replies = link.Replies - replies0, chars = link.Chars - chars0;
    link.Stop();
    port.SetOpen(false);
    if (replies == 0)
        return {};
    return {double(replies) / elapsed, double(chars) / double(replies) * kCharTime};
}

int AddPort(quint16 port) {
    TNetworkPort far;
    far.Name = QStringLiteral("relay %1").arg(port);
    far.Host = QStringLiteral("127.0.0.1");
    far.Port = port;
    return TNetworkPorts::Instance().Add(far);
}

// The program update on port `number`: seconds, and the outcome's text.
std::pair<double, QString> Update(int number, const QString& path) {
    QString outcome;
    TMessageBox::Override = [&](TMessageBox::TKind, const QString& text, bool) {
        outcome = text.section(u'!', 0, 0);
        return true;
    };
    QPointer<TDownLoadForm> form(new TDownLoadForm);
    form->ApdComPort1->SetComNumber(quint16(number));
    form->FAddressLimit = 16384;
    form->LoadProgramFile(path);
    form->show();
    QElapsedTimer timer;
    timer.start();
    form->ButtonStartClick();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    TMessageBox::Override = nullptr;
    delete form;
    return {seconds, outcome};
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir runtime;
    PrepareBenchEnvironment(runtime.path());
    QApplication application(argc, argv);
    const double seconds = argc > 1 ? std::max(1.0, atof(argv[1])) : 5.0;

    TKolvoSim simulator;
    TSer2net ser2net;
    if (!StartSimulator(simulator, kCom) || !ser2net.Start(simulator.Device())) {
        std::fprintf(stderr, "remotebench: the simulator or ser2net did not start\n");
        return 1;
    }
    const TRate local = Measure(kCom, seconds);
    std::printf("remotebench: transactions a second, %g s a case\n", seconds);
    std::printf("  serial port itself             %6.1f  (line time %.2f ms a transaction)\n",
                local.PerSecond, local.LineSeconds * 1e3);
    // Through each far end: without a relay, then at each round trip.
    const auto table = [&](const char* name, quint16 port) {
        const TRate direct = Measure(AddPort(port), seconds);
        std::printf("  %-13s no relay        %6.1f  (adds %.2f ms a transaction)\n", name,
                    direct.PerSecond, (1.0 / direct.PerSecond - 1.0 / local.PerSecond) * 1e3);
        std::printf("  %-13s round trip | measured | ideal 1/(line + rtt) | ratio | "
                    "1/(local + rtt) | ratio\n",
                    name);
        for (const int rtt : {0, 20, 50}) {
            TDelayRelay relay(QHostAddress::LocalHost, port, std::chrono::milliseconds(rtt));
            const TRate far = Measure(AddPort(relay.Port()), seconds);
            if (far.PerSecond == 0) {
                std::printf("  %13s %7d ms | no transaction went through\n", "", rtt);
                continue;
            }
            const double ideal = 1.0 / (far.LineSeconds + rtt / 1e3);
            const double fromLocal = 1.0 / (1.0 / local.PerSecond + rtt / 1e3);
            std::printf("  %13s %7d ms | %8.1f | %20.1f | %5.2f | %15.1f | %5.2f\n", "", rtt,
                        far.PerSecond, ideal, far.PerSecond / ideal, fromLocal,
                        far.PerSecond / fromLocal);
        }
    };
    table("ser2net", ser2net.Port());
    ser2net.Stop();
    {
        TBridgeService bridge(kCom);
        if (!bridge.Start({}) || bridge.Grant(QStringLiteral("1h")) != 0) {
            std::fprintf(stderr, "remotebench: the bridge did not start\n");
            return 1;
        }
        table("glodrik-bridge", bridge.Port());
    }
    simulator.Stop();

    // The program update: locally, then through the relay at 50 ms.
    const QString path = runtime.filePath(QStringLiteral("program.hex"));
    const QList<QByteArray> lines = WriteBenchProgram(path);
    TKolvoSim boot;
    if (!StartSimulator(boot, kBootCom, {QStringLiteral("--bootloader")}))
        return 1;
    const auto [localSeconds, localOutcome] = Update(kBootCom, path);
    boot.Stop();
    constexpr int kRtt = 50;
    const double goal = localSeconds + double(lines.size()) * kRtt / 1e3;
    std::printf("program update, %lld lines\n", static_cast<long long>(lines.size()));
    std::printf("  serial port itself   %.2f s (%s)\n", localSeconds, qPrintable(localOutcome));
    const auto update = [&](const char* name, quint16 port) {
        TDelayRelay relay(QHostAddress::LocalHost, port, std::chrono::milliseconds(kRtt));
        const auto [farSeconds, farOutcome] = Update(AddPort(relay.Port()), path);
        std::printf("  %-14s at %d ms round trip  %.2f s (%s); local + lines x rtt %.2f s; "
                    "ratio %.2f (goal <= 1.1)\n",
                    name, kRtt, farSeconds, qPrintable(farOutcome), goal, farSeconds / goal);
    };
    {
        TKolvoSim bootFar;
        TSer2net served;
        if (!StartSimulator(bootFar, kBootCom, {QStringLiteral("--bootloader")}) ||
            !served.Start(bootFar.Device()))
            return 1;
        update("ser2net", served.Port());
    }
    {
        TKolvoSim bootFar;
        TBridgeService bridge(kBootCom);
        if (!StartSimulator(bootFar, kBootCom, {QStringLiteral("--bootloader")}) ||
            !bridge.Start({}) || bridge.Grant(QStringLiteral("1h")) != 0)
            return 1;
        update("glodrik-bridge", bridge.Port());
    }
    return 0;
}
