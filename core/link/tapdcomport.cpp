#include "tapdcomport.h"

#include "comdevices.h"
#include "eapdexception.h"
#include "networkline.h"
#include "networkports.h"
#include "replypace.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <poll.h>
#include <unistd.h>
#endif

std::function<std::optional<int>(QObject*)> TApdComPort::PortPrompt;

namespace {

// How long after a look at the line that found nothing CharReady takes
// that answer rather than looking again.
constexpr std::chrono::microseconds kLookAgainAfter(100);
// How long a network port may take to connect, TLS and telnet included.
constexpr std::chrono::seconds kNetworkOpenTimeout(5);

QSerialPort::Parity ToQt(TApdComPort::TParity parity) {
    switch (parity) {
    case TApdComPort::TParity::pOdd:
        return QSerialPort::OddParity;
    case TApdComPort::TParity::pEven:
        return QSerialPort::EvenParity;
    case TApdComPort::TParity::pMark:
        return QSerialPort::MarkParity;
    case TApdComPort::TParity::pSpace:
        return QSerialPort::SpaceParity;
    case TApdComPort::TParity::pNone:
        break;
    }
    return QSerialPort::NoParity;
}

// The user lacks the rights to the device (as opposed to another program holding it).
std::optional<QString> PermissionProblem(const QString& device) {
#ifdef Q_OS_UNIX
    const QByteArray path = QFile::encodeName(device);
    if (::access(path.constData(), R_OK | W_OK) != 0 && (errno == EACCES || errno == EPERM)) {
        return QStringLiteral("%1 (%2). Användaren saknar behörighet till porten: lägg till "
                              "användaren i gruppen dialout (sudo usermod -aG dialout $USER) och "
                              "logga in igen")
            .arg(QString::fromLocal8Bit(std::strerror(errno)), device);
    }
#else
    Q_UNUSED(device);
#endif
    return std::nullopt;
}

// The line a network port asks the far end for: the port's own settings.
TNetworkLine::TSettings LineSettingsOf(const TApdComPort& port) {
    static const char parities[] = {'N', 'O', 'E', 'M', 'S'};
    return {quint32(port.Baud()), port.DataBits, parities[int(port.Parity)],
            port.StopBits,        port.DTR,      port.RTS};
}

} // namespace

TApdComPort::TApdComPort(QObject* Owner) : QObject(Owner) {
    connect(&FSerial, &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError error) {
                if (error == QSerialPort::ResourceError && FSerial.isOpen())
                    NoteLineError(LostLineReason(FDevice, FSerial.errorString()));
            });
}

TApdComPort::~TApdComPort() {
    ClosePort();
}

bool TApdComPort::Open() const {
    return FNetwork ? FNetwork->IsOpen() : FSerial.isOpen();
}

int TApdComPort::InBuffUsed() const {
    return int(FNetwork ? FNetwork->Available() : FSerial.bytesAvailable());
}

void TApdComPort::SetComNumber(quint16 comNumber) {
    if (comNumber == FComNumber)
        return;
    const bool opening = Opening();
    FComNumber = comNumber;
    if (comNumber != 0)
        FLastComNumber = comNumber;
    if (opening) {
        // The connection under way was for the old number: it is made for
        // the new one instead, and OpenEnded tells of that.
        ClosePort();
        try {
            if (comNumber == 0)
                throw EAPDException::NoPortSelected();
            if (BeginOpen())
                TellOpenEnded(QString());
        } catch (const EAPDException& error) {
            TellOpenEnded(error.Message());
        }
        return;
    }
    if (Open()) {
        ClosePort();
        OpenPort();
    }
}

void TApdComPort::SetBaud(qint32 baud) {
    if (baud == FBaud)
        return;
    FBaud = baud;
    if (FNetwork) {
        FNetwork->SetBaud(quint32(baud));
        return;
    }
    if (Open() && !FSerial.setBaudRate(baud))
        ThrowDriverError(FSerial.errorString());
}

void TApdComPort::SetOpen(bool open) {
    if (!open && Opening()) {
        ClosePort();
        return;
    }
    if (open == Open())
        return;
    if (open)
        OpenPort();
    else
        ClosePort();
}

bool TApdComPort::Opening() const {
    return FNetwork && FNetwork->IsOpening();
}

bool TApdComPort::BeginOpen() {
    if (Open())
        return true;
    if (Opening())
        return false;
    ChoosePort();
    if (!IsNetworkNumber(FComNumber)) {
        OpenPort();
        return true;
    }
    StartNetworkLine();
    return false;
}

void TApdComPort::StartNetworkLine() {
    const std::optional<TNetworkPort> port = TNetworkPorts::Instance().Find(FComNumber);
    if (!port)
        throw EAPDException::BadId();
    ++FOpenAttempt;
    auto line = std::make_unique<TNetworkLine>(*port);
    line->BeginOpen(LineSettingsOf(*this), kNetworkOpenTimeout);
    // A failure before any waiting (a certificate that cannot be read, a
    // host refused at once) is thrown as an open's is.
    if (!line->IsOpening())
        throw EAPDException(ecDriverError, line->OpenError());
    connect(line.get(), &TNetworkLine::OpenEnded, this, &TApdComPort::NetworkOpenEnded);
    FNetwork = std::move(line);
}

void TApdComPort::NetworkOpenEnded(const QString& error) {
    if (!FNetwork || sender() != FNetwork.get())
        return;
    if (!error.isEmpty()) {
        // It goes once its own call has returned.
        FNetwork.release()->deleteLater();
    } else {
        FDevice = FNetwork->Port().Address();
        FLineError.clear();
    }
    TellOpenEnded(error);
}

void TApdComPort::TellOpenEnded(const QString& error) {
    // Told from the event loop: whoever listens may show a message or
    // close the port, which must not happen inside the line's own call.
    // An attempt closed or made again meanwhile is not told of.
    const quint64 attempt = FOpenAttempt;
    QMetaObject::invokeMethod(
        this,
        [this, attempt, error] {
            if (attempt == FOpenAttempt)
                emit OpenEnded(error);
        },
        Qt::QueuedConnection);
}

void TApdComPort::ChoosePort() {
    if (FComNumber == 0) {
        if (!PromptForPort)
            throw EAPDException::NoPortSelected();
        const std::optional<int> chosen = PortPrompt ? PortPrompt(this) : std::nullopt;
        if (!chosen || *chosen <= 0)
            throw EAPDException::NoPortSelected();
        FComNumber = quint16(*chosen);
        FLastComNumber = FComNumber;
    }
}

void TApdComPort::OpenPort() {
    if (Opening()) {
        // The connection under way is waited for here: an operation needs
        // the port now.
        FNetwork->FinishOpen();
        return;
    }
    ChoosePort();
    if (IsNetworkNumber(FComNumber)) {
        OpenNetworkPort();
        return;
    }
    const QString device = ComDevicePath(FComNumber);
    if (device.isEmpty() || !QFileInfo::exists(device))
        throw EAPDException::BadId();
    if (const std::optional<QString> problem = PermissionProblem(device))
        throw EAPDException(-EACCES, *problem);

    FDevice = device;
    FSerial.setPortName(device);
    Configure();
    if (!FSerial.open(QIODevice::ReadWrite))
        ThrowOpenError(device);
    // Modem lines: a pseudo-terminal has none, which is no reason to fail.
    FSerial.setDataTerminalReady(DTR);
    FSerial.setRequestToSend(RTS);
    FSerial.clear(QSerialPort::AllDirections);
    FSerial.clearError();
    FLineError.clear();
}

void TApdComPort::OpenNetworkPort() {
    // The same open, waited for on the socket; its end is told as BeginOpen's.
    StartNetworkLine();
    FNetwork->FinishOpen();
}

void TApdComPort::Configure() {
    FSerial.setBaudRate(FBaud);
    FSerial.setDataBits(static_cast<QSerialPort::DataBits>(DataBits));
    FSerial.setParity(ToQt(Parity));
    FSerial.setStopBits(StopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
    FSerial.setFlowControl((HWFlowOptions & (hwfUseRTS | hwfRequireCTS))
                               ? QSerialPort::HardwareControl
                           : SWFlowOptions != TSWFlowOptions::swfNone ? QSerialPort::SoftwareControl
                                                                      : QSerialPort::NoFlowControl);
    FSerial.setReadBufferSize(0); // unlimited: nothing received is lost between calls
}

void TApdComPort::ThrowOpenError(const QString& device) {
    const QSerialPort::SerialPortError error = FSerial.error();
    const QString text = FSerial.errorString();
    FSerial.clearError();
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        throw EAPDException::BadId();
    case QSerialPort::PermissionError:
        // Rights were checked before the open: what is refused now is the
        // lock or the exclusive use another program holds.
        throw EAPDException::AlreadyOpen();
    default:
        throw EAPDException(ecDriverError, QStringLiteral("%1 (%2)").arg(text, device));
    }
}

void TApdComPort::ThrowDriverError(const QString& what) {
    FSerial.clearError();
    throw EAPDException(ecDriverError, what);
}

void TApdComPort::ClosePort() {
    ++FOpenAttempt;
    if (FNetwork) {
        FNetwork.reset();
        FLineError.clear();
        return;
    }
    if (!FSerial.isOpen())
        return;
    FSerial.clear(QSerialPort::AllDirections);
    FSerial.close();
    FSerial.clearError();
    FLineError.clear();
}

void TApdComPort::NoteLineError(const QString& text) {
    if (FLineError.isEmpty())
        FLineError = QStringLiteral("Förbindelsen genom %1 (%2) bröts: %3")
                         .arg(PortName(FComNumber), ShortDeviceName(FDevice), text);
}

void TApdComPort::CheckLine() {
    // A connection found lost by the socket itself counts at once: a write
    // after it is no write.
    if (FNetwork && FLineError.isEmpty() && !FNetwork->LostReason().isEmpty())
        NoteLineError(FNetwork->LostReason());
    if (!FLineError.isEmpty())
        throw EAPDException(ecDriverError, FLineError);
}

void TApdComPort::RequireOpen() {
    if (Open())
        return;
    if (!AutoOpen)
        throw EAPDException::NotOpen();
    OpenPort();
}

void TApdComPort::PullReceived() {
    if (FNetwork) {
        FNetwork->Pull();
        if (FNetwork->Available() == 0)
            FFoundEmpty = std::chrono::steady_clock::now();
        if (!FNetwork->LostReason().isEmpty())
            NoteLineError(FNetwork->LostReason());
        return;
    }
#ifdef Q_OS_UNIX
    // One look at the line: characters waiting are taken in, a hang-up noted.
    pollfd line{int(FSerial.handle()), POLLIN, 0};
    if (::poll(&line, 1, 0) <= 0) {
        FFoundEmpty = std::chrono::steady_clock::now();
        return;
    }
    if (line.revents & POLLIN)
        FSerial.waitForReadyRead(0);
    else if (line.revents & (POLLHUP | POLLERR | POLLNVAL))
        NoteLineError(LostLineReason(FDevice, SwedishSystemError(EIO)));
#else
    if (!FSerial.waitForReadyRead(0))
        FSerial.clearError();
#endif
}

void TApdComPort::Send() {
    if (FNetwork) {
        FNetwork->Flush();
        return;
    }
    if (FSerial.bytesToWrite() > 0)
        FSerial.flush();
}

void TApdComPort::PutString(const QByteArray& text) {
    RequireOpen();
    if (text.isEmpty())
        return;
    CheckLine();
    if (FNetwork)
        FNetwork->Write(text);
    else if (FSerial.write(text) != text.size())
        ThrowDriverError(FSerial.errorString());
    FCharsSent += quint64(text.size());
    // Hand the characters to the driver now: waiting loops that do not
    // dispatch events must still see them leave.
    Send();
    CheckLine();
}

bool TApdComPort::CharReady() {
    RequireOpen();
    if (InBuffUsed() > 0)
        return true;
    // A waiting loop lets the port look at the line and then asks for a
    // character straight away: a second look so soon (a character at this
    // line's speed takes half a millisecond) would find nothing new.
    if (std::chrono::steady_clock::now() - FFoundEmpty < kLookAgainAfter) {
        CheckLine();
        return false;
    }
    PullReceived();
    if (InBuffUsed() > 0)
        return true;
    CheckLine();
    return false;
}

char TApdComPort::GetChar() {
    if (!CharReady())
        throw EAPDException(ecBufferIsEmpty, QStringLiteral("Inget mottaget tecken att läsa"));
    char c = 0;
    if (FNetwork)
        c = FNetwork->Take();
    else
        FSerial.getChar(&c);
    ++FCharsReceived;
    return c;
}

void TApdComPort::FlushInBuffer() {
    RequireOpen();
    if (FNetwork)
        FNetwork->ClearInput();
    else
        FSerial.clear(QSerialPort::Input);
}

void TApdComPort::FlushOutBuffer() {
    RequireOpen();
    if (FNetwork)
        FNetwork->ClearOutput();
    else
        FSerial.clear(QSerialPort::Output);
}

void TApdComPort::ProcessCommunications() {
    RequireOpen();
    PullReceived();
    Send();
    CheckLine();
    QThread::yieldCurrentThread();
}

QString TApdComPort::SettingsText() const {
    static const char parities[] = {'N', 'O', 'E', 'M', 'S'};
    return LineSettingsText(FBaud, DataBits, parities[int(Parity)], StopBits);
}

std::chrono::microseconds TApdComPort::CharTime() const {
    return CharacterTime(FBaud, DataBits, Parity != TParity::pNone, StopBits);
}

bool TApdComPort::PortExists(int comNumber) {
    return PortState(comNumber) != TPortState::Missing;
}

TPortState TApdComPort::PortState(int comNumber) {
    // A network port is not tried: that would wait on the network.
    if (IsNetworkNumber(comNumber))
        return TNetworkPorts::Instance().Find(comNumber) ? TPortState::Free : TPortState::Missing;
    const QString device = ComDevicePath(comNumber);
    if (device.isEmpty() || !QFileInfo::exists(device))
        return TPortState::Missing;
    if (PermissionProblem(device))
        return TPortState::NoPermission; // listed, so that opening it explains what is missing
    QSerialPort probe;
    probe.setPortName(device);
    if (probe.open(QIODevice::ReadWrite)) {
        probe.close();
        return TPortState::Free;
    }
    return probe.error() == QSerialPort::PermissionError ? TPortState::Busy : TPortState::Missing;
}
