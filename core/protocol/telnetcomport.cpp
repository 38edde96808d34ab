/*
 * Carries a serial line over telnet with the com-port option. Receive runs a byte-by-byte state
 * machine that splits the network stream into line data, option negotiation and subnegotiations.
 * Negotiate handles the negotiation and collects its answers in FReplies; EndSub turns a finished
 * subnegotiation into a held command. The owner sends Greeting once, then after each Receive takes
 * the owed answers with TakeReplies and the commands with TakeCommands. The state lasts between
 * calls, so a command split across two reads is still parsed whole, and outgoing data and commands
 * are built by Encode, Command, BaudRate and LineSettings.
 */
#include "telnetcomport.h"

namespace {

constexpr quint8 kCr = '\r';
// Commands not yet taken beyond this many are dropped: a far end that sends
// nothing but commands cannot grow the list without end.
constexpr qsizetype kMostCommandsHeld = 256;

} // namespace

TTelnetComPort::TTelnetComPort(TRole role) : FRole(role) {}

// Binary and suppress-go-ahead are accepted both ways. The com-port option is accepted only as
// this side's own when it is the client, or as the far end's when it is the server.
bool TTelnetComPort::Wanted(quint8 option, bool local) const {
    if (option == kBinary || option == kSuppressGoAhead)
        return true;
    // The client offers the com-port option; the server asks for it.
    return option == kComPort && local == (FRole == TRole::Client);
}

// Each option asked for is marked, so the far end's agreeing answer takes no reply of its own;
// Negotiate clears the mark. A client's greeting is five three-byte commands, 15 bytes: WILL and
// DO for binary and suppress-go-ahead, then WILL com-port.
QByteArray TTelnetComPort::Greeting() {
    QByteArray bytes;
    const auto say = [&](quint8 verb, quint8 option) {
        bytes.append(char(kIac)).append(char(verb)).append(char(option));
    };
    for (const quint8 option : {kBinary, kSuppressGoAhead}) {
        say(kWill, option);
        say(kDo, option);
        FLocalAsked[option] = true;
        FRemoteAsked[option] = true;
    }
    if (FRole == TRole::Client) {
        say(kWill, kComPort);
        FLocalAsked[kComPort] = true;
    } else {
        say(kDo, kComPort);
        FRemoteAsked[kComPort] = true;
    }
    return bytes;
}

// Replies only when an option's state changes or a refusal is due. A DO for an option that is
// already on, or that this side asked for, gets no answer, which keeps two ends from echoing each
// other.
void TTelnetComPort::Negotiate(quint8 verb, quint8 option) {
    const auto reply = [this](quint8 answer, quint8 about) {
        FReplies.append(char(kIac)).append(char(answer)).append(char(about));
    };
    switch (verb) {
    case kDo: // the far end asks this side to use the option
        if (!Wanted(option, true))
            reply(kWont, option);
        else if (!FLocal[option]) {
            FLocal[option] = true;
            if (!FLocalAsked[option])
                reply(kWill, option);
        }
        FLocalAsked[option] = false;
        break;
    case kDont:
        if (FLocal[option]) {
            FLocal[option] = false;
            reply(kWont, option);
        }
        // DONT com-port is a refusal only for a client, the side that offered it; WONT plays that
        // part for a server.
        if (option == kComPort && FRole == TRole::Client)
            FComPortRefused = true;
        FLocalAsked[option] = false;
        break;
    case kWill: // the far end offers to use the option
        if (!Wanted(option, false))
            reply(kDont, option);
        else if (!FRemote[option]) {
            FRemote[option] = true;
            if (!FRemoteAsked[option])
                reply(kDo, option);
        }
        FRemoteAsked[option] = false;
        break;
    case kWont:
        if (FRemote[option]) {
            FRemote[option] = false;
            reply(kDont, option);
        }
        if (option == kComPort && FRole == TRole::Server)
            FComPortRefused = true;
        FRemoteAsked[option] = false;
        break;
    default:
        break;
    }
}

// Keeps a subnegotiation as a command only if it is for the com-port option, has its code byte,
// was not cut at kMostCommand, and the held list is below kMostCommandsHeld. The buffer is reset
// either way.
void TTelnetComPort::EndSub() {
    if (!FSubTooLong && FSub.size() >= 2 && quint8(FSub[0]) == kComPort &&
        FCommands.size() < kMostCommandsHeld)
        FCommands.append({quint8(FSub[1]), FSub.mid(2)});
    FSub.clear();
    FSubTooLong = false;
}

void TTelnetComPort::Receive(QByteArrayView bytes, QByteArray& data) {
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const quint8 b = quint8(bytes[i]);
        switch (FState) {
        // After a CR outside binary mode, a following NUL is dropped. Any other byte falls through
        // and is handled as ordinary data.
        case TState::CarriageReturn:
            FState = TState::Data;
            if (b == 0)
                break; // CR NUL stands for a bare CR
            [[fallthrough]];
        case TState::Data:
            if (b == kIac) {
                FState = TState::Iac;
            } else {
                data.append(char(b));
                if (b == kCr && !BinaryIn())
                    FState = TState::CarriageReturn;
            }
            break;
        case TState::Iac:
            // IAC IAC is a literal 0xFF in the data.
            if (b == kIac) {
                data.append(char(b));
                FState = TState::Data;
            } else if (b == kWill || b == kWont || b == kDo || b == kDont) {
                FVerb = b;
                FState = TState::Option;
            } else if (b == kSb) {
                FSub.clear();
                FSubTooLong = false;
                FState = TState::Sub;
            } else {
                FState = TState::Data; // NOP, GA and the like: nothing to do
            }
            break;
        case TState::Option:
            Negotiate(FVerb, b);
            FState = TState::Data;
            break;
        case TState::Sub:
            if (b == kIac)
                FState = TState::SubIac;
            else if (FSub.size() < kMostCommand)
                FSub.append(char(b));
            else
                FSubTooLong = true;
            break;
        case TState::SubIac:
            if (b == kIac) {
                if (FSub.size() < kMostCommand)
                    FSub.append(char(b));
                else
                    FSubTooLong = true;
                FState = TState::Sub;
            } else {
                // IAC SE ends it; any other command ends it too, and is
                // then taken as a command of its own.
                EndSub();
                FState = TState::Data;
                if (b != kSe) {
                    FState = TState::Iac;
                    // Stepping back makes the next pass read this byte in the Iac state. So IAC SB
                    // 44 ... IAC DO 0 ends the subnegotiation, then negotiates DO 0.
                    --i;
                }
            }
            break;
        }
    }
}

QByteArray TTelnetComPort::TakeReplies() {
    return std::exchange(FReplies, QByteArray());
}

QList<TTelnetComPort::TReceivedCommand> TTelnetComPort::TakeCommands() {
    return std::exchange(FCommands, {});
}

// Doubles each 0xFF and, unless this side has agreed to send binary, follows each CR with NUL.
// Example in non-binary mode: bytes 0D FF become 0D 00 FF FF.
QByteArray TTelnetComPort::Encode(QByteArrayView data) const {
    QByteArray bytes;
    bytes.reserve(data.size() + 8);
    const bool binary = FLocal[kBinary];
    for (const char c : data) {
        bytes.append(c);
        if (quint8(c) == kIac)
            bytes.append(c);
        else if (quint8(c) == kCr && !binary)
            bytes.append('\0');
    }
    return bytes;
}

// Doubling 0xFF inside the value leaves the closing IAC SE as the only terminator.
QByteArray TTelnetComPort::Command(quint8 code, QByteArrayView value) {
    QByteArray bytes;
    bytes.append(char(kIac)).append(char(kSb)).append(char(kComPort)).append(char(code));
    for (const char c : value) {
        bytes.append(c);
        if (quint8(c) == kIac)
            bytes.append(c);
    }
    bytes.append(char(kIac)).append(char(kSe));
    return bytes;
}

// The speed goes as four bytes, most significant first: 9600 becomes 00 00 25 80.
QByteArray TTelnetComPort::BaudRate(quint32 baud) {
    const char value[4] = {char(baud >> 24), char(baud >> 16), char(baud >> 8), char(baud)};
    return Command(SetBaudRate, QByteArrayView(value, 4));
}

QByteArray TTelnetComPort::LineSettings(quint32 baud, int dataBits, char parity, int stopBits,
                                        bool dtr, bool rts) {
    // Any letter other than O, E, M or S keeps code 1, no parity.
    quint8 parityCode = 1;
    switch (parity) {
    case 'O':
        parityCode = 2;
        break;
    case 'E':
        parityCode = 3;
        break;
    case 'M':
        parityCode = 4;
        break;
    case 'S':
        parityCode = 5;
        break;
    default:
        break;
    }
    const auto one = [](quint8 code, quint8 value) {
        const char byte = char(value);
        return Command(code, QByteArrayView(&byte, 1));
    };
    // Stop bits other than 2 are sent as 1. The result is seven commands back to back: speed, data
    // size, parity and stop size, then three SET-CONTROL commands for no flow control, DTR and
    // RTS.
    return BaudRate(baud) + one(SetDataSize, quint8(dataBits)) + one(SetParity, parityCode) +
           one(SetStopSize, stopBits == 2 ? 2 : 1) + one(SetControl, kNoFlowControl) +
           one(SetControl, dtr ? kDtrOn : kDtrOff) + one(SetControl, rts ? kRtsOn : kRtsOff);
}
