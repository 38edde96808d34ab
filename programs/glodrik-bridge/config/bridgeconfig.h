#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <stdexcept>

// The configuration of glodrik-bridge, read from a file such as
//
//   [serial]
//   port = COM1
//   [mqtt]
//   host = broker.lan
//   [write]
//   TempSet = 50..85
//
// The file is UTF-8 (an optional byte order mark at the start), its lines end
// in LF or CR LF. A line is blank, a comment (its first non-blank character
// is '#' or ';'), a section header "[name]" or "key = value"; blanks and tabs
// around the section name, the key and the value do not count. A comment
// after a value ("port = COM1 # the adapter") is an error. The sections are
// [serial], [mqtt], [archive], [write], [pellets], [notify], [history] and [service], each at
// most once,
// in lower case;
// the keys are the lower-case names below, each at most once in its section.
// An empty value means the default; serial.port has none and must be given.
// Numbers are plain decimal digits. Anything else - a key before the first
// section, an unknown section or key, a control character, text that is not
// UTF-8, a value out of its range - is an error (TBridgeConfigError).
//
// [write] lists the parameters that may be written over MQTT, each as
// "Key = min..max" with a key of ParameterKeys() in any case (except the
// counter, DriftTid) and the bounds in the unit the program's box shows,
// with a decimal point ("T4 = 0.5..12.25", "TempSet = 50..85"), within what
// the parameter's point can hold and at least one of its steps apart; and
// max_per_hour, how many writes an hour it accepts at most. Without [write]
// the bridge only reads.
//
// [pellets] gives screw_kg_per_h, the feed screw's capacity in kg an hour
// (above 0 up to 1000; without it no pellets or energy are told),
// kwh_per_kg, the pellets' energy content (1..10, default 4.8), and
// clean_after_kg, the pellets burnt between two cleanings (0 = no reminder),
// store_max_kg, what the pellet store holds (0 = no store kept; needs
// screw_kg_per_h) and store_low_kg, the store's level to warn below (at most
// store_max_kg), each a plain decimal number with a decimal point.
//
// [notify] command is a program and its arguments, split at blanks (a part
// in double quotes may hold blanks), run without a shell for each notice
// with the message on its standard input ("msmtp owner@example.org");
// silent_minutes, how long the controller is silent before a notice;
// max_per_hour; timeout_seconds, after which a command still running is
// killed.
//
// [history] url is where every sample goes in the InfluxDB line protocol
// ("http://127.0.0.1:8428/write": VictoriaMetrics or InfluxDB; http or
// https); batch_seconds, how often a batch goes (1..60, default 5: the
// samples of a batch not yet sent are only in memory);
// backlog_mb, what the samples kept while the database cannot be reached
// may take on disk at most (1..100000, default 200).
//
// [service] listen is the address and port of the service port for a
// technician's Glodrik ("127.0.0.1:4001", "[::1]:4001"; an IP address, not
// a name; without it there is none); tls_cert and tls_key, the bridge's
// certificate and key, and client_ca, the authority that signs the
// technicians' certificates (absolute paths, all three or none). An address
// other than loopback needs all three: nobody reaches the controller over
// the network without a certificate.

// What is wrong with a configuration file and where.
class TBridgeConfigError : public std::runtime_error {
public:
    // what() is "<file>:<line>: <key>: <message>", without "<line>" for
    // line 0 (the whole file) and without "<key>: " for an empty key.
    TBridgeConfigError(const QString& file, int line, const QString& key, const QString& message);

    QString File;
    int Line;    // from 1; 0 when the error concerns the whole file
    QString Key; // as the file writes it; empty when the error has no key
    QString Message;
};

// A parameter that may be written remotely, and the range it may take.
struct TWriteBound {
    QString Key; // spelled as in ParameterKeys()
    double Min;
    double Max;
};

struct TBridgeConfig {
    struct TSerial {
        QString Port;               // "COM1".."COM50" or an absolute device path
        int ParameterInterval = 60; // seconds between reads of the parameters, 1..86400
    };
    struct TMqtt {
        QString Host = QStringLiteral("localhost");
        int Port = 1883;
        QString Username;     // empty: the bridge logs in without a name
        QString PasswordFile; // absolute path, empty for none; needs a user name
        QString Password;     // the first line of PasswordFile, filled by LoadSecrets()
        QString TlsCaFile;    // absolute path; empty: no TLS
        QString TopicPrefix = QStringLiteral("glodrik");
        QString DiscoveryPrefix = QStringLiteral("homeassistant");
        QString Name; // this bridge in topics and unique ids; by default DefaultBridgeName()
    };
    struct TArchive {
        QString Folder = QStringLiteral("/var/lib/glodrik");
        int KeepDays = 400; // 1..100000
    };
    struct TWrite {
        QList<TWriteBound> Bounds; // in file order
        int MaxPerHour = 20;       // 1..3600
    };
    struct TPellets {
        double ScrewKgPerHour = 0; // the feed screw's capacity; 0: not given, no pellets told
        double KwhPerKg = 4.8;     // the pellets' energy content, 1..10
        double CleanAfterKg = 0;   // pellets between two cleanings; 0: no reminder
        double StoreMaxKg = 0;     // what the pellet store holds; 0: no store kept
        double StoreLowKg = 0;     // "Lite pellets" below this; 0: no warning
    };

    struct TNotify {
        QStringList Command;     // the program and its arguments; empty: no notices
        int SilentMinutes = 15;  // silence worth a notice, 1..10080
        int MaxPerHour = 10;     // 1..3600
        int TimeoutSeconds = 30; // a command still running then is killed, 1..600
    };

    struct THistory {
        QString Url;          // empty: no database
        int BatchSeconds = 5; // 1..60
        int BacklogMb = 200;  // 1..100000
    };

    struct TService {
        QString Address; // empty: no service port
        int Port = 0;
        QString TlsCert; // absolute paths; all three or none
        QString TlsKey;
        QString ClientCa;
        bool Tls() const { return !TlsCert.isEmpty(); }
    };

    TSerial Serial;
    TMqtt Mqtt;
    TArchive Archive;
    TWrite Write;
    TPellets Pellets;
    TNotify Notify;
    THistory History;
    TService Service;
    // The line each key was given on, by "section.key" ("mqtt.password_file",
    // "write.TempSet" with the key spelled as in ParameterKeys()).
    QHash<QString, int> Lines;

    // The bound of a writable parameter, found without regard to case; null
    // when the parameter may not be written.
    const TWriteBound* WriteBound(QStringView key) const;
    // The line of a key, 0 when the file does not give it.
    int Line(QStringView section, QStringView key) const;
};

// "/etc/glodrik/bridge.conf".
QString DefaultBridgeConfigPath();

// The name a bridge has unless the file gives one: the machine's host name
// up to its first '.', with each character a name may not hold (anything but
// ASCII letters, digits, '-' and '_') made '_'; "glodrik" for no host name.
QString DefaultBridgeName();

// The configuration in `text`, checked in syntax and values; `fileName`
// only names the file in errors. Touches no file: the password stays empty.
TBridgeConfig ParseBridgeConfig(QByteArrayView text, const QString& fileName);

// Reads the password file into config.Mqtt.Password and checks that the CA
// files can be read and hold certificates the TLS library can use (each one
// read, at least one), and that the service port's certificate and key can
// be read. The password file must be a regular file that neither
// group nor others can read or write. Errors name `fileName` (the
// configuration file) and the line and key that gave the file.
void LoadSecrets(TBridgeConfig& config, const QString& fileName);

// Reads the regular file at `path`, parses it and loads its secrets.
TBridgeConfig ReadBridgeConfig(const QString& path);
