#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <functional>
#include <optional>

// A serial line carried over telnet with the com-port control option
// (RFC 2217), as ser2net serves it: the line's bytes with every 0xFF
// doubled, and commands among them that set the far end's line (speed,
// framing, flow control, DTR and RTS).
//
// One side of the conversation, client (the program that uses the line) or
// server (the end that has the serial device). It turns the bytes read from
// the network into the line's data and the commands it was sent, and the
// line's data and commands into bytes for the network. Options other than
// binary transmission, suppress-go-ahead and the com-port option are
// refused; a negotiation is answered only when it changes an option's
// state, so two ends never loop. A subnegotiation longer than kMostCommand
// bytes is dropped as it comes: no input makes it hold more.
class TTelnetComPort {
public:
    enum class TRole { Client, Server };

    static constexpr quint8 kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251, kSb = 250,
                            kSe = 240;
    static constexpr quint8 kBinary = 0, kSuppressGoAhead = 3, kComPort = 44;
    // The com-port option's commands (client to server; a server's answer
    // adds kServerReply).
    enum TCommand : quint8 {
        SetBaudRate = 1,
        SetDataSize = 2,
        SetParity = 3,
        SetStopSize = 4,
        SetControl = 5,
        NotifyLineState = 6,
        NotifyModemState = 7,
        FlowControlSuspend = 8,
        FlowControlResume = 9,
        SetLineStateMask = 10,
        SetModemStateMask = 11,
        PurgeData = 12,
    };
    static constexpr quint8 kServerReply = 100;
    // SET-CONTROL values.
    static constexpr quint8 kNoFlowControl = 1, kDtrOn = 8, kDtrOff = 9, kRtsOn = 11, kRtsOff = 12;
    // PURGE-DATA values.
    static constexpr quint8 kPurgeReceive = 1, kPurgeTransmit = 2, kPurgeBoth = 3;
    static constexpr qsizetype kMostCommand = 64;

    // A com-port command received: its code as sent (a server's answer is
    // above kServerReply) and its value bytes.
    struct TReceivedCommand {
        quint8 Code = 0;
        QByteArray Value;
    };

    explicit TTelnetComPort(TRole role);

    // What a side says first: the options it wants (a client the com-port
    // option; both binary transmission and suppress-go-ahead both ways).
    QByteArray Greeting();

    // Takes bytes read from the network. The line's data goes to `data`
    // (appended); answers owed to the far end's negotiation are kept for
    // TakeReplies; commands for TakeCommands.
    void Receive(QByteArrayView bytes, QByteArray& data);
    // The bytes owed to the far end since the last call.
    QByteArray TakeReplies();
    QList<TReceivedCommand> TakeCommands();

    // The line's data as network bytes.
    QByteArray Encode(QByteArrayView data) const;
    // A com-port command as network bytes: a client's command, or a server's
    // answer (its code plus kServerReply given by the caller).
    static QByteArray Command(quint8 code, QByteArrayView value);
    static QByteArray BaudRate(quint32 baud);
    // The commands that set the far end's line: speed, data bits, parity
    // ('N', 'O', 'E', 'M', 'S'), stop bits, no flow control, DTR and RTS.
    static QByteArray LineSettings(quint32 baud, int dataBits, char parity, int stopBits, bool dtr,
                                   bool rts);

    // Whether the far end took the com-port option (a client's WILL was
    // answered DO; a server was asked WILL and agreed).
    bool ComPortAgreed() const {
        return FRole == TRole::Client ? FLocal[kComPort] : FRemote[kComPort];
    }
    // Whether the far end refused the com-port option (a client's WILL
    // answered DONT; a server's DO answered WONT). A far end that refuses a
    // session may say why in the line's data before it closes.
    bool ComPortRefused() const { return FComPortRefused; }
    // Whether this side receives binary (the far end WILL BINARY): else a
    // CR the far end sends is followed by NUL, which is dropped.
    bool BinaryIn() const { return FRemote[kBinary]; }

private:
    enum class TState { Data, Iac, Option, Sub, SubIac, CarriageReturn };
    void Negotiate(quint8 verb, quint8 option);
    void EndSub();
    bool Wanted(quint8 option, bool local) const;

    TRole FRole;
    TState FState = TState::Data;
    quint8 FVerb = 0;
    QByteArray FSub;
    bool FSubTooLong = false;
    QByteArray FReplies;
    QList<TReceivedCommand> FCommands;
    // The options' states: this side's (it WILL) and the far end's (it was
    // asked DO), and whether a request of this side awaits its answer.
    bool FLocal[256] = {};
    bool FRemote[256] = {};
    bool FLocalAsked[256] = {};
    bool FRemoteAsked[256] = {};
    bool FComPortRefused = false;
};
