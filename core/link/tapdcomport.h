#pragma once

#include "portnames.h"

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class TNetworkLine;

// A serial port addressed by its number COM1..COM50, or a network port by
// its number (kFirstNetworkNumber and up), with the operations the link and
// the boot-loader download use. Reception runs in the background
// while the port is open: characters that arrive between calls wait, in
// order, until taken with GetChar or discarded. Errors are EAPDException.
class TApdComPort : public QObject {
    Q_OBJECT

public:
    enum class TParity { pNone, pOdd, pEven, pMark, pSpace };
    enum class TSWFlowOptions { swfNone, swfReceive, swfTransmit, swfBoth };
    enum THWFlowOption { hwfUseDTR = 1, hwfUseRTS = 2, hwfRequireDSR = 4, hwfRequireCTS = 8 };

    explicit TApdComPort(QObject* Owner = nullptr);
    ~TApdComPort() override;

    // 0: no port chosen yet; Open then asks (when PromptForPort is on).
    quint16 ComNumber() const { return FComNumber; }
    // On an open port a new number closes it and opens it on the new number.
    void SetComNumber(quint16 comNumber);
    // The last number the port had other than 0: the port it was forgotten
    // from (a lost device), for the prompt to offer again.
    quint16 LastComNumber() const { return FLastComNumber; }

    qint32 Baud() const { return FBaud; }
    // One character's time on the line at the port's settings.
    std::chrono::microseconds CharTime() const;
    // On an open port a new rate takes effect at once.
    void SetBaud(qint32 baud);

    TParity Parity = TParity::pNone;
    quint16 DataBits = 8;
    quint16 StopBits = 1;
    int HWFlowOptions = 0;
    TSWFlowOptions SWFlowOptions = TSWFlowOptions::swfNone;
    bool DTR = true;
    bool RTS = true;
    quint16 InSize = 4096;
    quint16 OutSize = 4096;
    bool PromptForPort = true;
    // On: an operation on a closed port opens it. Off: it fails.
    bool AutoOpen = true;

    bool Open() const;
    // The device the port was last opened on ("/dev/ttyUSB0", a network
    // port's "host:port"); empty before.
    QString DevicePath() const { return FDevice; }
    // The line's settings in short: "19200 8N1".
    QString SettingsText() const;
    // true opens the device of ComNumber and empties both buffers (asking for
    // a port first when ComNumber is 0); false closes the port, dropping
    // what was not yet read or sent. Setting the current state does nothing.
    void SetOpen(bool open);
    // Opens as SetOpen(true) does, except that a network port connects
    // while the event loop runs: false then, and OpenEnded follows. True
    // when the port is open on return. A second call while one is under
    // way does nothing; closing the port ends it, and no OpenEnded comes.
    bool BeginOpen();
    // A network port's connection is under way (BeginOpen).
    bool Opening() const;

    // Queues the characters for sending, unchanged, and returns at once.
    void PutString(const QByteArray& text);
    // True while a received character has not been taken.
    bool CharReady();
    // Received characters already taken in from the line and not yet taken
    // by GetChar; unlike CharReady, it does not look at the line.
    int InBuffUsed() const;
    // Takes the oldest received character.
    char GetChar();
    void FlushInBuffer();
    void FlushOutBuffer();
    // Lets reception and sending run and gives up the rest of the time slice.
    void ProcessCommunications();

    // Characters handed to the driver and taken by GetChar since the port was created.
    quint64 CharsSent() const { return FCharsSent; }
    quint64 CharsReceived() const { return FCharsReceived; }

    // Asks the user for the port of `port`; none when cancelled. None is
    // installed in the link itself: without a prompt an open without a port
    // number fails as a cancelled prompt does. The window installs its
    // prompt (TComSelectForm::InstallAsPortPrompt); tests replace it.
    static std::function<std::optional<int>(QObject* port)> PortPrompt;

    // Whether port n exists: a test open succeeds, or fails only because
    // another program holds it or the user lacks permission.
    static bool PortExists(int comNumber);
    // What a test open of port n finds: missing, free, held by another
    // program, or closed to this user.
    static TPortState PortState(int comNumber);

signals:
    // The open BeginOpen began has ended: empty when the port is open,
    // else the failure's message.
    void OpenEnded(const QString& error);

private:
    // Asks for a port when none is chosen (throws when none is).
    void ChoosePort();
    void OpenPort();
    void OpenNetworkPort();
    // Begins a network port's connection (NetworkOpenEnded follows).
    void StartNetworkLine();
    void NetworkOpenEnded(const QString& error);
    void TellOpenEnded(const QString& error);
    void ClosePort();
    void Configure();
    void RequireOpen();
    void PullReceived();
    void Send();
    // A line that went away (a pulled adapter, a closed peer) fails every
    // further operation with the system's text.
    void CheckLine();
    void NoteLineError(const QString& text);
    [[noreturn]] void ThrowOpenError(const QString& device);
    [[noreturn]] void ThrowDriverError(const QString& what);

    quint16 FComNumber = 0;
    quint16 FLastComNumber = 0;
    QString FDevice;
    qint32 FBaud = 19200;
    QSerialPort FSerial;
    std::unique_ptr<TNetworkLine> FNetwork; // while a network port is in use
    quint64 FOpenAttempt = 0;               // which BeginOpen an OpenEnded tells of
    QString FLineError;
    // When the line was last found with nothing to take in (see CharReady).
    std::chrono::steady_clock::time_point FFoundEmpty{};
    quint64 FCharsSent = 0;
    quint64 FCharsReceived = 0;
};
