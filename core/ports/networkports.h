#pragma once

#include <QList>
#include <QString>

#include <optional>

class QSettings;

// A serial line on the network: telnet with the com-port option (RFC 2217)
// over TCP, optionally inside TLS, as ser2net or a bridge's service port
// serves it.
struct TNetworkPort {
    QString Name; // the user's, shown in the port prompt and the status bar
    QString Host;
    quint16 Port = 0;
    bool Tls = false;
    // For TLS: the CA that signed the far end's certificate (empty: the
    // system's), and the technician's certificate and key (both or neither).
    QString CaFile;
    QString CertFile;
    QString KeyFile;
    // Kept in the settings; a port given on the command line is not.
    bool Saved = true;

    // "host:port", an IPv6 address in brackets.
    QString Address() const;
    bool operator==(const TNetworkPort& other) const = default;
};

// Network ports have port numbers of their own, above every COM number, so
// that whatever names a port by its number (the link, the download dialog
// that borrows it, the prompt's choice) names a network port the same way.
constexpr int kFirstNetworkNumber = 101;

bool IsNetworkNumber(int number);

// The network ports of this run: those of the settings and those the user
// or the command line added. A number stays with its port for the run; a
// removed port's number is not given again.
class TNetworkPorts {
public:
    // The program's.
    static TNetworkPorts& Instance();

    // Adds the port, or replaces the one of the same name (case ignored),
    // which keeps its number; returns the number.
    int Add(const TNetworkPort& port);
    void Remove(int number);
    // None for a number of no network port.
    std::optional<TNetworkPort> Find(int number) const;
    // 0 for a name of no network port (case ignored).
    int NumberOf(const QString& name) const;
    // In the order added.
    QList<int> Numbers() const;
    void Clear();

    // The saved ports from the settings' "NetworkPorts" (added to those of
    // the run); entries that are not a sound port are left out.
    void Load(QSettings& settings);
    // The saved ports into the settings, replacing those there.
    void Save(QSettings& settings) const;
    // The settings' ports with one added (or replacing the one of its name)
    // or one removed by name, read again first: what another window of the
    // program saved meanwhile stays.
    static void SaveAdded(QSettings& settings, const TNetworkPort& port);
    static void SaveRemoved(QSettings& settings, const QString& name);

private:
    struct TEntry {
        int Number;
        TNetworkPort Port;
    };
    QList<TEntry> FEntries;
    int FNext = kFirstNetworkNumber;
};

// How a port number is named to the user: "COM5", or the network port's name.
QString PortName(int number);

// The port number a user's name stands for: "COM5", a device that one of
// COM1..COM50 stands for ("/dev/ttyUSB0"), a network port's name, or
// "rfc2217://host:port" (added to the run's ports, not saved). None for any
// other name.
std::optional<int> PortNumberNamed(const QString& name);

// "rfc2217://host:port" as a port (not saved) named by that text; none for
// any other text.
std::optional<TNetworkPort> ParseRfc2217Url(const QString& text);

// What is wrong with a port the user describes, in Swedish; empty when it
// can be used: a name, a host, a port 1..65535, for TLS readable files and
// a certificate only with its key.
QString NetworkPortProblem(const TNetworkPort& port);
