// glodrik-bridge: records the Kolvo controller around the clock and
// publishes it over MQTT, without a window.
//
//   glodrik-bridge [--config FILE]
//   glodrik-bridge --import-archive FOLDER [--config FILE]
//   glodrik-bridge --grant DURATION [--config FILE]
//
// Exit status: 0 after SIGTERM or SIGINT (or an import done), 2 for a
// configuration that cannot be used (nothing has started then), 1 for any
// other failure.
#include "archiveimport.h"
#include "bridge.h"
#include "bridgeconfig.h"
#include "controlsocket.h"
#include "servicegrant.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

// Also returned when the bridge itself fails to start, and for a --grant duration that cannot be
// read.
constexpr int kConfigError = 2;

void Usage(FILE* to) {
    std::fprintf(to,
                 "Usage: glodrik-bridge [--config FILE]\n"
                 "       glodrik-bridge --import-archive FOLDER [--config FILE]\n"
                 "       glodrik-bridge --grant DURATION [--config FILE]\n"
                 "Records the Kolvo controller and publishes it over MQTT.\n"
                 "--import-archive sends the day files in FOLDER to the database of\n"
                 "[history] url once, and ends.\n"
                 "--grant lets a technician use the service port for DURATION (2h, 90m,\n"
                 "1d; 0 ends the grant and a session), told to the running bridge.\n"
                 "FILE defaults to %s.\n",
                 qPrintable(DefaultBridgeConfigPath()));
}

// Runs the event loop just for one import; status stays 1 unless OnDone runs, so a failed import
// ends with 1.
int ImportArchive(const TBridgeConfig& config, const QString& configPath, const QString& folder) {
    if (config.History.Url.isEmpty()) {
        std::fprintf(stderr,
                     "glodrik-bridge: %s: [history] url is not set: no database to send to\n",
                     qPrintable(configPath));
        return kConfigError;
    }
    // Each progress line of the import goes straight to standard error.
    TArchiveImport import(QUrl(config.History.Url), config.Mqtt.Name, [](const QString& line) {
        std::fprintf(stderr, "glodrik-bridge: %s\n", qPrintable(line));
    });
    int status = 1;
    import.OnDone = [&](const TArchiveImport::TResult& result) {
        std::fprintf(stderr, "glodrik-bridge: import: %lld rows of %d days sent from %s%s\n",
                     static_cast<long long>(result.Rows), result.Days, qPrintable(folder),
                     result.Skipped > 0
                         ? qPrintable(QStringLiteral(", %1 rows left out").arg(result.Skipped))
                         : "");
    status = 0;
    QCoreApplication::quit();
};
import.OnFailed = [&](const QString& message) {
    std::fprintf(stderr, "glodrik-bridge: import: %s\n", qPrintable(message));
QCoreApplication::quit();
}; // namespace
import.Start(folder);
QCoreApplication::exec();
return status;
}

// Tells the running bridge of the owner's grant; the bridge's answer printed.
int Grant(const TBridgeConfig& config, const QString& duration) {
    // An empty result means the text is not a duration the grant accepts; 0 is accepted and ends
    // the grant.
    const std::optional<qint64> seconds = TServiceGrant::ParseDuration(duration);
    if (!seconds) {
        std::fprintf(stderr,
                     "glodrik-bridge: --grant %s: give a duration such as 2h, 90m or 1d (at most "
                     "7d), or 0 to end the grant\n",
                     qPrintable(duration));
        return kConfigError;
    }
    // Under sudo this is the name of whoever ran it rather than root; otherwise USER, or "uid N"
    // when neither is set.
    QString user = qEnvironmentVariable("SUDO_USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USER", QStringLiteral("uid %1").arg(::getuid()));
    // The socket's path comes from the bridge's MQTT name, so the grant reaches the bridge running
    // with the same configuration.
    const QString answer =
        TControlSocket::Send(TControlSocket::PathFor(config.Mqtt.Name),
                             QStringLiteral("grant %1 %2").arg(*seconds).arg(user));
    // "ok <until>" means granted and "ended" means a grant of 0 took effect; any other answer is
    // printed from its seventh character on and gives status 1.
    if (answer.startsWith(QLatin1StringView("ok "))) {
        std::printf("service granted until %s\n", qPrintable(answer.mid(3)));
        return 0;
    }
    if (answer == u"ended") {
        std::printf("service grant ended\n");
        return 0;
    }
    std::fprintf(stderr, "glodrik-bridge: %s\n", qPrintable(answer.mid(6)));
    return 1;
}

} // namespace

// Reads the command line and the configuration, then runs one of three modes: an archive import, a
// grant told to the running bridge, or the bridge itself until a stop signal.
int main(int argc, char** argv) {
    // SIGTERM (systemd's stop) and SIGINT come through a file the event
    // loop watches, so the end is clean: "offline" published, files closed.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // Blocked before any thread is started, so every thread inherits the mask and the signals wait
    // on the signalfd instead of ending the process.
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
    // A write to a closed pipe or socket then fails with EPIPE instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    // Qt's own event loop rather than GLib's: the bridge has no window
    // whose toolkit would need GLib's, and each pass costs less.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    QCoreApplication application(argc, argv);
    QString configPath = DefaultBridgeConfigPath();
    QString importFolder;
    QString grant;
    const QStringList arguments = application.arguments();
    // A later option overrides an earlier one; an option without its value, such as "--config" as
    // the last argument, falls through to the unknown-argument branch.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QStringLiteral("--config") && i + 1 < arguments.size()) {
            configPath = arguments[++i];
        } else if (argument.startsWith(QStringLiteral("--config="))) {
            // "--config=" is nine characters, so "--config=/tmp/b.conf" gives "/tmp/b.conf".
            configPath = argument.mid(9);
        } else if (argument == QStringLiteral("--import-archive") && i + 1 < arguments.size()) {
            importFolder = arguments[++i];
        } else if (argument == QStringLiteral("--grant") && i + 1 < arguments.size()) {
            grant = arguments[++i];
        } else if (argument == QStringLiteral("--help") || argument == QStringLiteral("-h")) {
            Usage(stdout);
            return 0;
        } else {
            std::fprintf(stderr, "glodrik-bridge: unknown argument %s\n", qPrintable(argument));
            Usage(stderr);
            return kConfigError;
        }
    }

    TBridgeConfig config;
    try {
        config = ReadBridgeConfig(configPath);
    } catch (const TBridgeConfigError& error) {
        std::fprintf(stderr, "glodrik-bridge: %s\n", error.what());
        return kConfigError;
    }

    // --import-archive wins over --grant when both are given; neither mode starts the bridge.
    if (!importFolder.isEmpty())
        return ImportArchive(config, configPath, importFolder);
    if (!grant.isEmpty())
        return Grant(config, grant);

    try {
        TBridge bridge(std::move(config));
        // The signals are still blocked, so they only turn up as data readable on this descriptor.
        const int signalFile = ::signalfd(-1, &stopSignals, SFD_NONBLOCK | SFD_CLOEXEC);
        QSocketNotifier stop(signalFile, QSocketNotifier::Read);
        QObject::connect(&stop, &QSocketNotifier::activated, &application, [&] {
            signalfd_siginfo info{};
            // A short read leaves the bridge running.
            if (::read(signalFile, &info, sizeof info) != sizeof info)
                return;
            std::fprintf(stderr, "glodrik-bridge: stopping (signal %u)\n", info.ssi_signo);
            bridge.Stop();
            QCoreApplication::quit();
        });
        // A bridge that cannot start exits with the configuration status after the descriptor is
        // closed.
        if (!bridge.Start()) {
            ::close(signalFile);
            return kConfigError;
        }
        const int status = QCoreApplication::exec();
        ::close(signalFile);
        return status;
    } catch (const std::exception& error) {
        // Any exception from building or running the bridge ends with status 1.
        std::fprintf(stderr, "glodrik-bridge: %s\n", error.what());
        return 1;
    }
}
