// What a far end may send to Glodrik's network port: a listener on loopback
// answers the port's connection with the input's bytes, in pieces of the
// first byte's choosing, and closes. The port's open, made while the event
// loop runs as the window makes it, always ends: open, or failed with its
// cause; the line's data is never more than what came; and a far end that
// closed is a lost line.

#include "fuzzsupport.h"
#include "networkline.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdint>
#include <memory>

namespace {

QTcpServer& Listener() {
    static QTcpServer* listener = [] {
        StartFuzzApplication();
        auto* made = new QTcpServer;
        FUZZ_CHECK(made->listen(QHostAddress::LocalHost));
        return made;
    }();
    return *listener;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    QTcpServer& listener = Listener();
    const qsizetype piece = 1 + data[0];
    const QByteArray input(reinterpret_cast<const char*>(data) + 1, qsizetype(size) - 1);

    TNetworkPort port;
    port.Name = QStringLiteral("fuzz");
    port.Host = QStringLiteral("127.0.0.1");
    port.Port = listener.serverPort();
    TNetworkLine line(port);
    bool ended = false;
    QString error;
    QObject::connect(&line, &TNetworkLine::OpenEnded, [&](const QString& why) {
        FUZZ_CHECK(!ended); // told once
        ended = true;
        error = why;
    });
    line.BeginOpen({}, std::chrono::milliseconds(2000));

    FUZZ_CHECK(RunEventsUntil([&] { return listener.hasPendingConnections(); }, 5000));
    std::unique_ptr<QTcpSocket> far(listener.nextPendingConnection());
    for (qsizetype at = 0; at < input.size(); at += piece) {
        far->write(input.mid(at, piece));
        far->flush();
        RunEventsOnce();
    }
    RunEventsUntil([&] { return far->bytesToWrite() == 0; }, 1000);
    far->disconnectFromHost();

    // The open ends, whatever came, well before its deadline: the far end closed.
    FUZZ_CHECK(RunEventsUntil([&] { return ended; }, 1500));
    FUZZ_CHECK(line.IsOpen() == error.isEmpty());
    if (!line.IsOpen()) {
        FUZZ_CHECK(error.startsWith(QStringLiteral("Kan inte ansluta till fuzz")));
        return 0;
    }
    // Open: the rest is the line's data, and the close a lost line.
    qsizetype taken = 0;
    FUZZ_CHECK(RunEventsUntil(
        [&] {
            line.Pull();
            while (line.Available() > 0) {
                line.Take();
                ++taken;
            }
            return !line.LostReason().isEmpty();
        },
        1500));
    FUZZ_CHECK(taken <= input.size());
    return 0;
}
