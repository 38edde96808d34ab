#pragma once

#include <QString>

struct TNetworkPort;

// How the program names a serial port to the user: the entries of the port
// prompt, the port in use in the status bar, and the system's error texts
// of a line that failed, in Swedish.

// What a test open found out about a port.
enum class TPortState {
    Missing,      // no device behind the number
    Free,         // the device opens
    Busy,         // another program holds it
    NoPermission, // the user may not open it
};

// The adapter behind a device, as far as the system tells (USB devices).
struct TAdapterInfo {
    QString Manufacturer; // "FTDI"
    QString Description;  // "FT232R USB UART"
    QString SerialNumber; // "A1B2C3D4"
};

// The device's name without "/dev/": "ttyUSB0", "pts/4".
QString ShortDeviceName(const QString& devicePath);

// Whether the device (or what a link to it points at) is a USB or ACM
// serial adapter: ttyUSB<n>, ttyACM<n>.
bool IsUsbSerialDevice(const QString& devicePath);

// What the system knows of the adapter behind `devicePath`; empty fields
// where it knows nothing (a pseudo-terminal, a built-in port).
TAdapterInfo AdapterOf(const QString& devicePath);

// The mark after a listed port that cannot be used now: "(upptagen)",
// "(behörighet saknas)"; empty for a free or missing port.
QString PortStateMark(TPortState state);

// An entry of the port prompt: "COM5 – ttyUSB0 (FTDI FT232R USB UART,
// serienr A1B2C3D4)", "COM37 – pts/4", with the state's mark at the end.
// Always starts with "COMn".
QString PortEntryText(int comNumber, const QString& devicePath, const TAdapterInfo& adapter,
                      TPortState state);

// An entry of the port prompt for a network port: "Pannan – 192.168.1.20:4001",
// with " (TLS)" for a port inside TLS.
QString NetworkPortEntryText(const TNetworkPort& port);

// The line's settings as the status bar shows them: "19200 8N1".
QString LineSettingsText(qint32 baud, int dataBits, char parity, int stopBits);

// A system error text (errno's text, in English or in the current C
// locale's language) in Swedish; a text it does not know stays as it is.
QString SwedishSystemError(const QString& systemText);
// The same for an error number.
QString SwedishSystemError(int errorNumber);

// Why an open line was lost, in Swedish, from the system's text of the
// failed read or write: a device that no longer exists was pulled out; a
// read that found nothing and no more to come (EAGAIN after a hang-up, EIO)
// means the line was closed at its far end or its device went away, which
// the system's own text ("Resource temporarily unavailable") does not say.
QString LostLineReason(const QString& device, const QString& systemText);
