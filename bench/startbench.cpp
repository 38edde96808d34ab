// Starts the real program (GlodrikMain with a first-paint probe on its
// window, in a program of the benchmark's own) and a bare Qt main window in
// turns, each N times, and prints the time from the start of the process to
// the first paint of its main window: the median of each and their ratio. A third start in each
// turn builds only the program's window form on the bare window (its
// controls without the program), to show what of the difference is Qt's
// own work for those controls.
//
//   build/bench/startbench [--runs N]
//
// Runs offscreen unless QT_QPA_PLATFORM says otherwise (xcb under xvfb-run
// for the real painting).

#include "benchsupport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

// Milliseconds from the start of `program` to its first paint; none when it
// did not report one.
std::optional<double> TimeToFirstPaint(const QString& program, const QStringList& arguments = {}) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const auto start = std::chrono::steady_clock::now().time_since_epoch();
    process.start(program, arguments);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        if (!line.startsWith("first-paint "))
            continue;
        const auto painted = std::chrono::nanoseconds(line.mid(12).trimmed().toLongLong());
        return std::chrono::duration<double, std::milli>(painted - start).count();
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir runtime;
    PrepareBenchEnvironment(runtime.path());
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Starts of each program."),
                      QStringLiteral("N"), QStringLiteral("10")});
    parser.process(application);
    const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());

    const QString glodrik = QStringLiteral(GLODRIK_PATH);
    const QString bare = QStringLiteral(BARE_WINDOW_PATH);
    // One start of each first, unmeasured: the file cache is then warm for both.
    TimeToFirstPaint(glodrik);
    TimeToFirstPaint(bare);
    const QStringList formOnly{QStringLiteral("--form")};
    TimeToFirstPaint(bare, formOnly);
    std::vector<double> glodrikMs;
    std::vector<double> bareMs;
    std::vector<double> formMs;
    for (int i = 0; i < runs; ++i) {
        const std::optional<double> a = TimeToFirstPaint(glodrik);
        const std::optional<double> b = TimeToFirstPaint(bare);
        const std::optional<double> f = TimeToFirstPaint(bare, formOnly);
        if (!a || !b || !f) {
            std::fprintf(stderr, "startbench: %s reported no first paint\n",
                         !a   ? "glodrik"
                         : !b ? "the bare window"
                              : "the form alone");
            return 1;
        }
        glodrikMs.push_back(*a);
        bareMs.push_back(*b);
        formMs.push_back(*f);
    }
    const double g = Median(glodrikMs);
    const double b = Median(bareMs);
    const double f = Median(formMs);
    std::printf("platform               %s\n", qgetenv("QT_QPA_PLATFORM").constData());
    std::printf("starts                 %d of each, in turns\n", runs);
    std::printf("bare Qt main window    %.1f ms to first paint (median; %.1f to %.1f)\n", b,
                *std::min_element(bareMs.begin(), bareMs.end()),
                *std::max_element(bareMs.begin(), bareMs.end()));
    std::printf("Glodrik                %.1f ms to first paint (median; %.1f to %.1f)\n", g,
                *std::min_element(glodrikMs.begin(), glodrikMs.end()),
                *std::max_element(glodrikMs.begin(), glodrikMs.end()));
    std::printf("form alone             %.1f ms to first paint (median; %.1f to %.1f)\n", f,
                *std::min_element(formMs.begin(), formMs.end()),
                *std::max_element(formMs.begin(), formMs.end()));
    std::printf("ratio                  %.2f (goal <= 1.3)\n", g / b);
    std::printf("form alone to bare     %.2f (Qt's own work for the window's controls)\n", f / b);
    std::printf("Glodrik to form alone  %.2f (the program's own start-up)\n", g / f);
    return 0;
}
