#pragma once

#include <QByteArray>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <vector>

// Benchmarks run offscreen, with the COM link folder in a temporary folder of
// their own so they never meet another simulator's links, and the logs'
// journals in the same folder.
inline void PrepareBenchEnvironment(const QString& runtimeFolder) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_RUNTIME_DIR", runtimeFolder.toLocal8Bit());
    qputenv("XDG_STATE_HOME", (runtimeFolder + QStringLiteral("/state")).toLocal8Bit());
}

// The middle of the values (the mean of the two middle ones for an even
// count): a burst of other work on the machine moves it little.
inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    if (n == 0)
        return 0;
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

#ifdef KOLVO_SIM_PATH
#include "kolvosim.h"

// Starts kolvo-sim on COMn with `options` until its port is published; says
// so on the error output when it is not.
inline bool StartSimulator(TKolvoSim& simulator, int com, const QStringList& options = {}) {
    if (simulator.Start(com, options))
        return true;
    std::fprintf(stderr, "kolvo-sim did not start on COM%d\n", com);
    return false;
}
#endif
