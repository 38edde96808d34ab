// Connects to a broker with a last will and idles; prints "connected" once
// the broker accepted it. "stop" on standard input disconnects cleanly, prints
// "stopped" and ends; a test kills it instead to make the broker send the will.
// Arguments: host port user password will-topic will-payload.
#include "mqttclient.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 7) {
        std::fprintf(stderr,
                     "usage: mqttwillclient host port user password will-topic will-payload\n");
        return 2;
    }
    TMqttClient::TSettings settings;
    settings.Host = arguments[1];
    settings.Port = arguments[2].toInt();
    settings.Username = arguments[3];
    settings.Password = arguments[4];
    settings.WillTopic = arguments[5];
    settings.WillPayload = arguments[6].toUtf8();
    settings.WillRetain = true;

    TMqttClient client;
    QObject::connect(&client, &TMqttClient::Connected, [] {
        std::printf("connected\n");
        std::fflush(stdout);
    });
    QObject::connect(&client, &TMqttClient::Error,
                     [](const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray commands;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count > 0)
            commands.append(buffer, count);
        if (count > 0 && !commands.contains("stop\n"))
            return;
        input.setEnabled(false);
        client.Stop();
        std::printf("stopped\n");
        std::fflush(stdout);
        application.quit();
    });

    client.Start(settings);
    return application.exec();
}
