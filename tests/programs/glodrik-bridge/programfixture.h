#pragma once

// glodrik-bridge started as the service starts it, against kolvo-sim on a
// pseudo-terminal and a real mosquitto broker with a password file.

#include "coresupport.h"
#include "mosquittobroker.h"
#include "safefile.h"
#include "simprocess.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

// Each program test has its own COM link folder; the number is the same.
constexpr int kCom = 43;
inline const QString kBase = QStringLiteral("glodrik/panna");

// A broker, a simulator and the bridge between them, with the bridge's
// configuration, password file and archive in a folder of the test's own.
struct ProgramFixture {
    ComLinkFolderScope links;
    TSimulatorProcess simulator;
    TMosquittoBroker broker;
    QTemporaryDir folder;
    QProcess bridge;
    // The broker as the configuration names it.
    QString host;
    // The archive's folder; empty: one in the test's folder.
    QString archive;
    // Lines after [mqtt]'s own: more of [mqtt], or further sections.
    QString Extra;

    explicit ProgramFixture(const QStringList& simulatorOptions = {})
        : simulator(kCom, simulatorOptions) {
        broker.Start();
        host = broker.Host();
        bridge.setProcessChannelMode(QProcess::SeparateChannels);
    }
    ~ProgramFixture() {
        if (bridge.state() != QProcess::NotRunning) {
            bridge.terminate();
            if (!bridge.waitForFinished(5000))
                bridge.kill();
            bridge.waitForFinished(2000);
        }
    }
    QString Archive() const {
        return archive.isEmpty() ? folder.filePath(QStringLiteral("archive")) : archive;
    }
    QString Config(const QString& write = {}, const QString& mqtt = {}) {
        const QString extra = mqtt.isEmpty() ? Extra : mqtt;
        const QString password = folder.filePath(QStringLiteral("password"));
        QFile file(password);
        file.open(QIODevice::WriteOnly);
        file.write(broker.Password().toUtf8() + '\n');
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QString path = folder.filePath(QStringLiteral("bridge.conf"));
        SaveWholeFile(path, QStringLiteral("[serial]\nport = %1\n"
                                           "[mqtt]\nhost = %2\nport = %3\nusername = %4\n"
                                           "password_file = %5\nname = panna\n%8\n"
                                           "[archive]\nfolder = %6\n"
                                           "[write]\n%7\n")
                                .arg(simulator.Port(), host)
                                .arg(broker.Port())
                                .arg(broker.User(), password, Archive(), write, extra)
                                .toUtf8());
        return path;
    }
    bool StartBridge(const QString& write = {}) {
        bridge.start(QStringLiteral(GLODRIK_BRIDGE_PATH),
                     {QStringLiteral("--config"), Config(write)});
        return bridge.waitForStarted();
    }
    QString BridgeLog() { return QString::fromUtf8(bridge.readAllStandardError()); }
};

inline QByteArray Payload(const TMqttProbe& probe, const QString& topic) {
    const auto last = probe.Last(topic);
    return last ? last->Payload : QByteArray("<none>");
}

// [pellets] for the owner's counts, given where the fixture puts the
// broker's extra lines (a section of its own after [mqtt]).
inline const QString kPellets =
    QStringLiteral("\n[pellets]\nscrew_kg_per_h = 36\nkwh_per_kg = 5\nclean_after_kg = 0.05\n"
                   "store_max_kg = 500\nstore_low_kg = 99.99");

// The last number published on the state topic of `id`; -1 for none.
inline double State(const TMqttProbe& probe, const QString& id) {
    const auto last = probe.Last(kBase + QStringLiteral("/state/") + id);
    bool ok = false;
    const double value = last ? last->Payload.toDouble(&ok) : -1;
    return ok ? value : -1;
}

// The bridge's environment for the owner's counts: written every half
// second instead of every minute.
inline QProcessEnvironment CounterEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("STATE_DIRECTORY"));
    environment.insert(QStringLiteral("GLODRIK_BRIDGE_TEST_COUNTER_MS"), QStringLiteral("500"));
    return environment;
}

// The polling's pace over `ms` of the test's event loop, from the frames
// the simulator received: requests a second, and the longest wait between
// two. The rate depends on what else the machine does and is printed; the
// longest wait is what a program that stopped polling would show.
struct TPollPace {
    double PerSecond = 0;
    double LongestGap = 0; // seconds
};

inline TPollPace MeasurePollPace(ProgramFixture& f, int ms) {
    QElapsedTimer clock;
    clock.start();
    const qsizetype before = f.simulator.Received().size();
    RunEventLoop(ms);
    const QList<double> times = f.simulator.ReceivedTimes();
    TPollPace pace;
    pace.PerSecond = double(times.size() - before) * 1000 / double(clock.elapsed());
    for (qsizetype i = std::max<qsizetype>(before, 1); i < times.size(); ++i)
        pace.LongestGap = std::max(pace.LongestGap, times[i] - times[i - 1]);
    return pace;
}
