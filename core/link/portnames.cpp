/*
 * Turns serial-port facts into Swedish text for the user: port prompt entries, the status bar's
 * line settings and the reasons a line was lost. SwedishSystemError looks system texts and errno
 * numbers up in one fixed table and returns anything unknown unchanged. LostLineReason builds on
 * it, first checking whether the device node still exists and then folding empty, EAGAIN and EIO
 * texts into one message about the far end or the device. PortEntryText joins ShortDeviceName, the
 * adapter fields and PortStateMark into one entry.
 */
#include "portnames.h"

#include "networkports.h"

#include <QFileInfo>
#include <QSerialPortInfo>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <iterator>

namespace {

// The errors a serial line can end with, and their Swedish texts.
struct TErrorText {
    int Number;
    const char* English; // glibc's text under the C locale
    const char* Swedish;
};

const TErrorText kErrorTexts[] = {
    {EIO, "Input/output error", "In- eller utmatningsfel"},
    {ENXIO, "No such device or address", "Enheten eller adressen finns inte"},
    {ENODEV, "No such device", "Enheten finns inte"},
    {ENOENT, "No such file or directory", "Filen eller katalogen finns inte"},
    {EBADF, "Bad file descriptor", "Ogiltig filbeskrivare"},
    {EPIPE, "Broken pipe", "Brutet rör"},
    {EACCES, "Permission denied", "Åtkomst nekas"},
    {EPERM, "Operation not permitted", "Åtgärden är inte tillåten"},
    {EBUSY, "Device or resource busy", "Enheten eller resursen är upptagen"},
    {EAGAIN, "Resource temporarily unavailable", "Resursen är tillfälligt otillgänglig"},
    {ETIMEDOUT, "Connection timed out", "Tidsgränsen överskreds"},
    {EINTR, "Interrupted system call", "Avbrutet systemanrop"},
    {EINVAL, "Invalid argument", "Ogiltigt argument"},
};

} // namespace

// "/dev/ttyUSB0" gives "ttyUSB0", and "/dev/pts/4" gives "pts/4"; a path outside /dev/ comes back
// whole.
QString ShortDeviceName(const QString& devicePath) {
    static const QLatin1String dev("/dev/");
    return devicePath.startsWith(dev) ? devicePath.mid(dev.size()) : devicePath;
}

// Lists every port on each call and compares systemLocation exactly, so a path spelled another way
// finds nothing and gets empty fields.
TAdapterInfo AdapterOf(const QString& devicePath) {
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts()) {
        if (port.systemLocation() == devicePath)
            return {port.manufacturer(), port.description(), port.serialNumber()};
    }
    return {};
}

QString PortStateMark(TPortState state) {
    switch (state) {
    case TPortState::Busy:
        return QStringLiteral("(upptagen)");
    case TPortState::NoPermission:
        return QStringLiteral("(behörighet saknas)");
    case TPortState::Free:
    case TPortState::Missing:
        break;
    }
    return QString();
}

QString PortEntryText(int comNumber, const QString& devicePath, const TAdapterInfo& adapter,
                      TPortState state) {
    QString entry = QStringLiteral("COM%1").arg(comNumber);
    if (!devicePath.isEmpty())
        entry += QStringLiteral(" – ") + ShortDeviceName(devicePath);
    // The maker once: many adapters name it in their description already.
    QString name = adapter.Description.trimmed();
    const QString maker = adapter.Manufacturer.trimmed();
    // The prefix check ignores case: maker "FTDI" with description "FTDI USB Serial" keeps the
    // description, while "FT232R USB UART" becomes "FTDI FT232R USB UART".
    if (!maker.isEmpty() && !name.startsWith(maker, Qt::CaseInsensitive))
        name = name.isEmpty() ? maker : maker + u' ' + name;
    QStringList about;
    if (!name.isEmpty())
        about << name;
    if (!adapter.SerialNumber.trimmed().isEmpty())
        about << QStringLiteral("serienr ") + adapter.SerialNumber.trimmed();
    // The parentheses appear only when a name or a serial number exists, so a pseudo-terminal
    // gives just "COM37 – pts/4".
    if (!about.isEmpty())
        entry += QStringLiteral(" (%1)").arg(about.join(QStringLiteral(", ")));
    const QString mark = PortStateMark(state);
    if (!mark.isEmpty())
        entry += u' ' + mark;
    return entry;
}

// 19200, 8, 'N', 1 gives "19200 8N1".
QString LineSettingsText(qint32 baud, int dataBits, char parity, int stopBits) {
    return QStringLiteral("%1 %2%3%4")
        .arg(baud)
        .arg(dataBits)
        .arg(QChar::fromLatin1(parity))
        .arg(stopBits);
}

QString SwedishSystemError(const QString& systemText) {
    // Each entry matches either glibc's fixed English text or strerror's text in the current
    // locale; the first entry that matches wins.
    for (const TErrorText& known : kErrorTexts) {
        if (systemText == QLatin1String(known.English) ||
            systemText == QString::fromLocal8Bit(std::strerror(known.Number)))
            return QString::fromUtf8(known.Swedish);
    }
    return systemText;
}

QString SwedishSystemError(int errorNumber) {
    for (const TErrorText& known : kErrorTexts) {
        if (known.Number == errorNumber)
            return QString::fromUtf8(known.Swedish);
    }
    // An unknown number falls back to strerror's text in the current locale.
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

QString LostLineReason(const QString& device, const QString& systemText) {
    // A missing node wins over any error text, since an unplugged adapter's device disappears.
    if (!device.isEmpty() && !QFileInfo::exists(device))
        return QString::fromUtf8("enheten finns inte längre (adaptern drogs ut eller "
                                 "kopplades bort).");
    const QString swedish = SwedishSystemError(systemText);
    // The Swedish forms are compared, so a text already in Swedish also matches: PullReceived
    // passes SwedishSystemError(EIO), which the lookup returns unchanged.
    if (systemText.isEmpty() || swedish == SwedishSystemError(EAGAIN) ||
        swedish == SwedishSystemError(EIO))
        return QString::fromUtf8("linjen stängdes i andra änden eller enheten försvann.");
    return swedish;
}

bool IsUsbSerialDevice(const QString& devicePath) {
    if (devicePath.isEmpty())
        return false;
    // canonicalFilePath follows links and is empty for a path that doesn't exist, so the given
    // path's own name is checked then.
    const QString target = QFileInfo(devicePath).canonicalFilePath();
    const QString name = QFileInfo(target.isEmpty() ? devicePath : target).fileName();
    return name.startsWith(QLatin1String("ttyUSB")) || name.startsWith(QLatin1String("ttyACM"));
}

QString NetworkPortEntryText(const TNetworkPort& port) {
    return port.Name + QStringLiteral(" – ") + port.Address() +
           (port.Tls ? QStringLiteral(" (TLS)") : QString());
}
