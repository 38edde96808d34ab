// What comes from the network on a network port, and at a service port:
// telnet with the com-port option, taken in by a client and a server in
// pieces of the input's choosing. The line's data is never more than what
// came, what a side owes the far end is bounded by the negotiations it was
// sent, commands held are bounded, and the data passes through a second
// side unchanged.

#include "fuzzsupport.h"
#include "telnetcomport.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const auto* bytes = reinterpret_cast<const char*>(data);
    // The first byte chooses the side and the size of the pieces.
    const bool server = data[0] & 1;
    const size_t piece = 1 + (data[0] >> 1);
    TTelnetComPort side(server ? TTelnetComPort::TRole::Server : TTelnetComPort::TRole::Client);
    side.Greeting();
    QByteArray line;
    qsizetype replies = 0;
    qsizetype commands = 0;
    for (size_t at = 1; at < size; at += piece) {
        const size_t length = std::min(piece, size - at);
        side.Receive(QByteArrayView(bytes + at, qsizetype(length)), line);
        replies += side.TakeReplies().size();
        const QList<TTelnetComPort::TReceivedCommand> taken = side.TakeCommands();
        for (const TTelnetComPort::TReceivedCommand& command : taken)
            FUZZ_CHECK(command.Value.size() <= TTelnetComPort::kMostCommand);
        commands += taken.size();
    }
    FUZZ_CHECK(line.size() <= qsizetype(size));
    // A negotiation is three bytes and is answered with at most three.
    FUZZ_CHECK(replies <= qsizetype(size));
    FUZZ_CHECK(commands <= qsizetype(size) / 4);
    // What a side decoded, sent on by it and read by another, is unchanged.
    TTelnetComPort a(TTelnetComPort::TRole::Client), b(TTelnetComPort::TRole::Server);
    QByteArray through;
    b.Receive(a.Encode(line), through);
    FUZZ_CHECK(through == line);
    return 0;
}
