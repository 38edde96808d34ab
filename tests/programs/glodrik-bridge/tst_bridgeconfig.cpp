#include "bridgeconfig.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

const QString kFileName = QStringLiteral("bridge.conf");

QString Number(double value) {
    return QString::number(value, 'g', 17);
}

// Every field of a configuration as text, by "section.key"; the write bounds
// as "Key min..max" joined by "; "; the line of each key as "line:section.key".
QMap<QString, QString> Fields(const TBridgeConfig& config) {
    QMap<QString, QString> fields{
        {"serial.port", config.Serial.Port},
        {"serial.parameter_interval", QString::number(config.Serial.ParameterInterval)},
        {"mqtt.host", config.Mqtt.Host},
        {"mqtt.port", QString::number(config.Mqtt.Port)},
        {"mqtt.username", config.Mqtt.Username},
        {"mqtt.password_file", config.Mqtt.PasswordFile},
        {"mqtt.password", config.Mqtt.Password},
        {"mqtt.tls_ca_file", config.Mqtt.TlsCaFile},
        {"mqtt.topic_prefix", config.Mqtt.TopicPrefix},
        {"mqtt.discovery_prefix", config.Mqtt.DiscoveryPrefix},
        {"mqtt.name", config.Mqtt.Name},
        {"archive.folder", config.Archive.Folder},
        {"archive.keep_days", QString::number(config.Archive.KeepDays)},
        {"write.max_per_hour", QString::number(config.Write.MaxPerHour)},
        {"pellets.screw_kg_per_h", QString::number(config.Pellets.ScrewKgPerHour)},
        {"pellets.kwh_per_kg", QString::number(config.Pellets.KwhPerKg)},
        {"pellets.clean_after_kg", QString::number(config.Pellets.CleanAfterKg)},
        {"pellets.store_max_kg", QString::number(config.Pellets.StoreMaxKg)},
        {"pellets.store_low_kg", QString::number(config.Pellets.StoreLowKg)},
        {"notify.command", config.Notify.Command.join(u'|')},
        {"notify.silent_minutes", QString::number(config.Notify.SilentMinutes)},
        {"notify.max_per_hour", QString::number(config.Notify.MaxPerHour)},
        {"notify.timeout_seconds", QString::number(config.Notify.TimeoutSeconds)},
        {"history.url", config.History.Url},
        {"history.batch_seconds", QString::number(config.History.BatchSeconds)},
        {"history.backlog_mb", QString::number(config.History.BacklogMb)},
        {"service.listen",
         config.Service.Address.isEmpty()
             ? QString()
             : config.Service.Address + u'|' + QString::number(config.Service.Port)},
        {"service.tls",
         config.Service.TlsCert + u'|' + config.Service.TlsKey + u'|' + config.Service.ClientCa},
    };
    QStringList bounds;
    for (const TWriteBound& bound : config.Write.Bounds)
        bounds << bound.Key + u' ' + Number(bound.Min) + QStringLiteral("..") + Number(bound.Max);
    fields.insert("write", bounds.join(QStringLiteral("; ")));
    for (auto line = config.Lines.cbegin(); line != config.Lines.cend(); ++line)
        fields.insert(QStringLiteral("line:") + line.key(), QString::number(line.value()));
    return fields;
}

const QStringList kDefaults{
    "serial.parameter_interval=60",
    "mqtt.host=localhost",
    "mqtt.port=1883",
    "mqtt.username=",
    "mqtt.password_file=",
    "mqtt.password=",
    "mqtt.tls_ca_file=",
    "mqtt.topic_prefix=glodrik",
    "mqtt.discovery_prefix=homeassistant",
    "archive.folder=/var/lib/glodrik",
    "archive.keep_days=400",
    "write=",
    "write.max_per_hour=20",
};

// Checks the fields named "name=value" in `expected`.
void CompareFields(const TBridgeConfig& config, const QStringList& expected) {
    const QMap<QString, QString> fields = Fields(config);
    for (const QString& item : expected) {
        const QString name = item.section(u'=', 0, 0);
        const QString value = item.section(u'=', 1);
        QVERIFY2(fields.contains(name), qPrintable(QStringLiteral("no field ") + name));
        QCOMPARE(fields.value(name), value);
    }
}

void WriteFile(const QString& path, const QByteArray& bytes, int mode) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
}

} // namespace

class TestBridgeConfig : public QObject {
    Q_OBJECT

private slots:
    void goodFiles_data();
    void goodFiles();
    void defaultName();
    void badFiles_data();
    void badFiles();
    void writeBound_data();
    void writeBound();
    void missingFile();
    void folderAsFile();
    void secrets_data();
    void secrets();
    void shippedExample();
    void shippedExampleWrites();
};

void TestBridgeConfig::goodFiles_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("only the port: defaults")
        << QByteArray("[serial]\nport = COM1\n")
        << QStringList{"serial.port=COM1", "line:serial.port=2"} + kDefaults;
    QTest::newRow("every key set") << QByteArray("[serial]\n"
                                                 "port = /dev/ttyUSB0\n"
                                                 "parameter_interval = 300\n"
                                                 "[mqtt]\n"
                                                 "host = broker.lan\n"
                                                 "port = 8883\n"
                                                 "username = glodrik\n"
                                                 "password_file = /etc/glodrik/mqtt-password\n"
                                                 "tls_ca_file = /etc/ssl/certs/ca.pem\n"
                                                 "topic_prefix = hus/pannrum\n"
                                                 "discovery_prefix = ha\n"
                                                 "name = Pannrum_1-b\n"
                                                 "[archive]\n"
                                                 "folder = /srv/glodrik\n"
                                                 "keep_days = 30\n"
                                                 "[write]\n"
                                                 "tempset = 50..85\n"
                                                 "T4 = 0.5..12.25\n"
                                                 "LARMTEMP = 10..92.5\n"
                                                 "max_per_hour = 5\n")
                                   << QStringList{"serial.port=/dev/ttyUSB0",
                                                  "serial.parameter_interval=300",
                                                  "mqtt.host=broker.lan",
                                                  "mqtt.port=8883",
                                                  "mqtt.username=glodrik",
                                                  "mqtt.password_file=/etc/glodrik/mqtt-password",
                                                  "mqtt.password=",
                                                  "mqtt.tls_ca_file=/etc/ssl/certs/ca.pem",
                                                  "mqtt.topic_prefix=hus/pannrum",
                                                  "mqtt.discovery_prefix=ha",
                                                  "mqtt.name=Pannrum_1-b",
                                                  "archive.folder=/srv/glodrik",
                                                  "archive.keep_days=30",
                                                  "write=TempSet 50..85; T4 0.5..12.25; LarmTemp "
                                                  "10..92.5",
                                                  "write.max_per_hour=5",
                                                  "line:mqtt.password_file=8",
                                                  "line:mqtt.tls_ca_file=9",
                                                  "line:write.TempSet=17",
                                                  "line:write.LarmTemp=19",
                                                  "line:write.max_per_hour=20"};
    QTest::newRow("CR LF, comments, tabs, no last line end")
        << QByteArray("# kommentar\r\n"
                      "[serial]\r\n"
                      "\tport\t=\tCOM7\t\r\n"
                      "; another comment\r\n"
                      "   # indented = comment\r\n"
                      "\r\n"
                      "  [mqtt]  \r\n"
                      "host=h\r\n"
                      "port   =   1\r\n"
                      "[write]\r\n"
                      "max_per_hour = 3600")
        << QStringList{"serial.port=COM7",        "mqtt.host=h",        "mqtt.port=1",
                       "write.max_per_hour=3600", "line:serial.port=3", "line:mqtt.port=9"};
    QTest::newRow("byte order mark")
        << QByteArray("\xEF\xBB\xBF[serial]\nport = COM1\n") << QStringList{"serial.port=COM1"};
    QTest::newRow("empty values take the defaults")
        << QByteArray("[serial]\nport = COM2\nparameter_interval =\n"
                      "[mqtt]\nhost =\nport=\nusername =\npassword_file =\ntls_ca_file=\n"
                      "topic_prefix =\ndiscovery_prefix =\nname =\n"
                      "[archive]\nfolder =\nkeep_days =\n[write]\nmax_per_hour =\n")
        << QStringList{"serial.port=COM2"} + kDefaults;
    QTest::newRow("lowest values") << QByteArray("[serial]\nport = COM1\nparameter_interval = 1\n"
                                                 "[mqtt]\nport = 1\n[archive]\nkeep_days = 1\n"
                                                 "[write]\nmax_per_hour = 1\n")
                                   << QStringList{"serial.parameter_interval=1", "mqtt.port=1",
                                                  "archive.keep_days=1", "write.max_per_hour=1"};
    QTest::newRow("highest values")
        << QByteArray("[serial]\nport = COM50\nparameter_interval = 86400\n"
                      "[mqtt]\nport = 65535\n[archive]\nkeep_days = 100000\n")
        << QStringList{"serial.port=COM50", "serial.parameter_interval=86400", "mqtt.port=65535",
                       "archive.keep_days=100000"};
    QTest::newRow("sections in another order, empty sections")
        << QByteArray("[write]\nT1 = 20..90\n[archive]\n[mqtt]\n[serial]\nport = COM3\n")
        << QStringList{"serial.port=COM3", "write=T1 20..90", "line:write.T1=2",
                       "line:serial.port=6"};
    QTest::newRow("write bounds: keys in any case, file order, decimals, what the point holds")
        << QByteArray("[serial]\nport = COM1\n[write]\n"
                      "periodtid = 1..600\n"
                      "n_felinnanlarm = 0..1\n"
                      "Integrator = 0.125..65535\n"
                      "PT = 000..255\n"
                      "VTill = 0 .. 1.5\n")
        << QStringList{"write=Periodtid 1..600; N_FelInnanLarm 0..1; Integrator 0.125..65535; "
                       "PT 0..255; VTill 0..1.5",
                       "line:write.Periodtid=4", "line:write.N_FelInnanLarm=5"};
    QTest::newRow("UTF-8 in comments and a topic prefix")
        << QByteArray("# Pannrummets brännare\n[serial]\nport = COM1\n"
                      "[mqtt]\ntopic_prefix = hus/källare/glödrik\n")
        << QStringList{QString::fromUtf8("mqtt.topic_prefix=hus/källare/glödrik")};
    QTest::newRow("pellets") << QByteArray(
                                    "[serial]\nport = COM1\n[pellets]\nscrew_kg_per_h = 7.5\n"
                                    "kwh_per_kg = 4.6\nclean_after_kg = 1500\n")
                             << QStringList{"pellets.screw_kg_per_h=7.5", "pellets.kwh_per_kg=4.6",
                                            "pellets.clean_after_kg=1500"};
    QTest::newRow("notify") << QByteArray(
                                   "[serial]\nport = COM1\n[notify]\n"
                                   "command = msmtp -a \"the owner\" owner@example.org\n"
                                   "silent_minutes = 30\nmax_per_hour = 4\ntimeout_seconds = 5\n")
                            << QStringList{"notify.command=msmtp|-a|the owner|owner@example.org",
                                           "notify.silent_minutes=30", "notify.max_per_hour=4",
                                           "notify.timeout_seconds=5"};
    QTest::newRow("notify by default")
        << QByteArray("[serial]\nport = COM1\n")
        << QStringList{"notify.command=", "notify.silent_minutes=15", "notify.max_per_hour=10",
                       "notify.timeout_seconds=30"};
    QTest::newRow("history") << QByteArray("[serial]\nport = COM1\n[history]\n"
                                           "url = http://127.0.0.1:8428/write\n"
                                           "batch_seconds = 2\nbacklog_mb = 5\n")
                             << QStringList{"history.url=http://127.0.0.1:8428/write",
                                            "history.batch_seconds=2", "history.backlog_mb=5"};
    QTest::newRow("history by default")
        << QByteArray("[serial]\nport = COM1\n[history]\nurl =\n")
        << QStringList{"history.url=", "history.batch_seconds=5", "history.backlog_mb=200"};
    QTest::newRow("no service port by default") << QByteArray("[serial]\nport = COM1\n")
                                                << QStringList{"service.listen=", "service.tls=||"};
    QTest::newRow("service port on loopback")
        << QByteArray("[serial]\nport = COM1\n[service]\nlisten = 127.0.0.1:4001\n")
        << QStringList{"service.listen=127.0.0.1|4001", "service.tls=||"};
    QTest::newRow("service port on IPv6 loopback")
        << QByteArray("[serial]\nport = COM1\n[service]\nlisten = [::1]:4001\n")
        << QStringList{"service.listen=::1|4001"};
    QTest::newRow("service port on the network with TLS")
        << QByteArray("[serial]\nport = COM1\n[service]\nlisten = 0.0.0.0:4001\n"
                      "tls_cert = /etc/glodrik/bridge.pem\ntls_key = /etc/glodrik/bridge.key\n"
                      "client_ca = /etc/glodrik/technicians.pem\n")
        << QStringList{"service.listen=0.0.0.0|4001",
                       "service.tls=/etc/glodrik/bridge.pem|/etc/glodrik/bridge.key|"
                       "/etc/glodrik/technicians.pem"};
    QTest::newRow("pellets by default")
        << QByteArray("[serial]\nport = COM1\n[pellets]\nscrew_kg_per_h =\n")
        << QStringList{"pellets.screw_kg_per_h=0", "pellets.kwh_per_kg=4.8",
                       "pellets.clean_after_kg=0"};
    QTest::newRow("password file named, not read")
        << QByteArray("[serial]\nport = COM1\n[mqtt]\nusername = u p\n"
                      "password_file = /nonexistent/pw\n")
        << QStringList{"mqtt.username=u p", "mqtt.password_file=/nonexistent/pw", "mqtt.password="};
}

void TestBridgeConfig::goodFiles() {
    QFETCH(QByteArray, text);
    QFETCH(QStringList, expected);
    try {
        CompareFields(ParseBridgeConfig(text, kFileName), expected);
    } catch (const TBridgeConfigError& error) {
        QFAIL(error.what());
    }
}

void TestBridgeConfig::defaultName() {
    const QString name = DefaultBridgeName();
    QCOMPARE(ParseBridgeConfig("[serial]\nport = COM1\n", kFileName).Mqtt.Name, name);
    // The default is a name the file could give.
    const QByteArray text = "[serial]\nport = COM1\n[mqtt]\nname = " + name.toUtf8() + '\n';
    QCOMPARE(ParseBridgeConfig(text, kFileName).Mqtt.Name, name);
}

void TestBridgeConfig::badFiles_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("message"); // a part of it

    // Lines and sections.
    QTest::newRow("key before a section") << QByteArray("port = COM1\n[serial]\n") << 1 << "port"
                                          << "key before the first section";
    QTest::newRow("unknown section")
        << QByteArray("[serial]\nport = COM1\n[serail]\n") << 3 << ""
        << "unknown section [serail]; the sections are [serial], "
           "[mqtt], [archive], [write], [pellets], [notify], [history] and [service]";
    QTest::newRow("screw capacity 0")
        << QByteArray("[serial]\nport = COM1\n[pellets]\nscrew_kg_per_h = 0\n") << 4
        << "screw_kg_per_h"
        << "must be above 0";
    QTest::newRow("screw capacity with a comma")
        << QByteArray("[serial]\nport = COM1\n[pellets]\nscrew_kg_per_h = 7,5\n") << 4
        << "screw_kg_per_h"
        << "not a number: '7,5'";
    QTest::newRow("energy content out of range")
        << QByteArray("[serial]\nport = COM1\n[pellets]\nkwh_per_kg = 48\n") << 4 << "kwh_per_kg"
        << "out of range 1..10: '48'";
    QTest::newRow("store without the screw")
        << QByteArray("[serial]\nport = COM1\n[pellets]\nstore_max_kg = 800\n") << 4
        << "store_max_kg"
        << "a store needs screw_kg_per_h to count down";
    QTest::newRow("low above the store")
        << QByteArray("[serial]\nport = COM1\n[pellets]\nscrew_kg_per_h = 7\n"
                      "store_max_kg = 800\nstore_low_kg = 900\n")
        << 6 << "store_low_kg"
        << "above store_max_kg";
    QTest::newRow("quote not closed")
        << QByteArray("[serial]\nport = COM1\n[notify]\ncommand = msmtp \"owner\n") << 4
        << "command"
        << "a double quote is not closed";
    QTest::newRow("relative program path")
        << QByteArray("[serial]\nport = COM1\n[notify]\ncommand = bin/msmtp owner\n") << 4
        << "command"
        << "the program is a name or an absolute path: 'bin/msmtp'";
    QTest::newRow("silence of no minutes")
        << QByteArray("[serial]\nport = COM1\n[notify]\nsilent_minutes = 0\n") << 4
        << "silent_minutes"
        << "out of range 1..10080";
    QTest::newRow("database URL of another scheme")
        << QByteArray("[serial]\nport = COM1\n[history]\nurl = ftp://db/write\n") << 4 << "url"
        << "not an http or https URL with a host: 'ftp://db/write'";
    QTest::newRow("database URL without a host")
        << QByteArray("[serial]\nport = COM1\n[history]\nurl = http:///write\n") << 4 << "url"
        << "not an http or https URL with a host";
    QTest::newRow("a batch of more than a minute")
        << QByteArray("[serial]\nport = COM1\n[history]\nbatch_seconds = 61\n") << 4
        << "batch_seconds"
        << "out of range 1..60";
    QTest::newRow("no backlog") << QByteArray("[serial]\nport = COM1\n[history]\nbacklog_mb = 0\n")
                                << 4 << "backlog_mb"
                                << "out of range 1..100000";
    QTest::newRow("service port beyond loopback without TLS")
        << QByteArray("[serial]\nport = COM1\n[service]\nlisten = 192.168.1.20:4001\n") << 4
        << "listen"
        << "192.168.1.20 is not a loopback address: the service port listens beyond this machine "
           "only with TLS and client certificates";
    QTest::newRow("service port on all addresses without TLS")
        << QByteArray("[serial]\nport = COM1\n[service]\nlisten = 0.0.0.0:4001\n") << 4 << "listen"
        << "not a loopback address";
    QTest::newRow("service port by name")
        << QByteArray("[serial]\nport = COM1\n[service]\nlisten = localhost:4001\n") << 4
        << "listen"
        << "expected an IP address and a port";
    QTest::newRow("service port without a port")
        << QByteArray("[serial]\nport = COM1\n[service]\nlisten = 127.0.0.1\n") << 4 << "listen"
        << "expected an IP address and a port";
    QTest::newRow("service port 0")
        << QByteArray("[serial]\nport = COM1\n[service]\nlisten = 127.0.0.1:0\n") << 4 << "listen"
        << "expected an IP address and a port";
    QTest::newRow("IPv6 without brackets")
        << QByteArray("[serial]\nport = COM1\n[service]\nlisten = ::1:4001\n") << 4 << "listen"
        << "expected an IP address and a port";
    QTest::newRow("TLS without the client CA")
        << QByteArray("[serial]\nport = COM1\n[service]\nlisten = 127.0.0.1:4001\n"
                      "tls_cert = /etc/glodrik/bridge.pem\ntls_key = /etc/glodrik/bridge.key\n")
        << 0 << "client_ca"
        << "missing: TLS on the service port needs tls_cert, tls_key and client_ca";
    QTest::newRow("unknown pellets key")
        << QByteArray("[serial]\nport = COM1\n[pellets]\nstore_kg = 5\n") << 4 << "store_kg"
        << "unknown key in [pellets]";
    QTest::newRow("section in capitals") << QByteArray("[Serial]\nport = COM1\n") << 1 << ""
                                         << "unknown section [Serial]";
    QTest::newRow("section twice")
        << QByteArray("[serial]\nport = COM1\n[mqtt]\n[serial]\n") << 4 << ""
        << "section [serial] appears a second time";
    QTest::newRow("header not closed") << QByteArray("[serial\nport = COM1\n") << 1 << ""
                                       << "not a section header: '[serial'";
    QTest::newRow("comment after a header") << QByteArray("[serial] # the line\n") << 1 << ""
                                            << "not a section header";
    QTest::newRow("neither") << QByteArray("[serial]\nport COM1\n") << 2 << ""
                             << "expected [section], key = value or a comment: 'port COM1'";
    QTest::newRow("no key") << QByteArray("[serial]\n = COM1\n") << 2 << ""
                            << "no key before '='";
    QTest::newRow("unknown key") << QByteArray("[serial]\nbaud = 9600\n") << 2 << "baud"
                                 << "unknown key in [serial]";
    QTest::newRow("key of another section")
        << QByteArray("[archive]\nhost = broker\n") << 2 << "host"
        << "unknown key in [archive]";
    QTest::newRow("key in capitals") << QByteArray("[mqtt]\nHost = broker\n") << 2 << "Host"
                                     << "unknown key in [mqtt]";
    QTest::newRow("key twice") << QByteArray("[serial]\nport = COM1\nport = COM2\n") << 3 << "port"
                               << "given a second time (first on line 2)";
    QTest::newRow("key twice, first empty")
        << QByteArray("[mqtt]\nhost =\n\nhost = broker\n") << 4 << "host"
        << "first on line 2";
    QTest::newRow("write key twice in other case")
        << QByteArray("[write]\nTempSet = 50..85\ntempset = 40..60\n") << 3 << "tempset"
        << "given a second time (first on line 2)";

    // Text.
    QTest::newRow("not UTF-8") << QByteArray("[mqtt]\nname = \xff\n") << 2 << ""
                               << "not UTF-8";
    QTest::newRow("not UTF-8 in a comment") << QByteArray("# br\xe4nnare\n[serial]\n") << 1 << ""
                                            << "not UTF-8";
    QTest::newRow("control character") << QByteArray("[mqtt]\nhost = a\x01z\n") << 2 << ""
                                       << "control character U+0001";
    QTest::newRow("zero byte") << QByteArray("[mqtt]\nhost = a") + '\0' + "z\n"
                               << 2 << ""
                               << "control character U+0000";
    QTest::newRow("CR alone ends no line") << QByteArray("[serial]\rport = COM1\n") << 1 << ""
                                           << "control character U+000D";
    QTest::newRow("C1 control character")
        << QByteArray("[mqtt]\ntopic_prefix = a\xc2\x85z\n") << 2 << ""
        << "U+0085";
    QTest::newRow("tab inside a value")
        << QByteArray("[mqtt]\nusername = a\tb\n") << 2 << "username"
        << "tab inside the value";
    // A comment takes a line of its own: after a value it would be taken in.
    const char* commentsAfterValues[][2] = {
        {"[serial]\nparameter_interval = 5 # note\n", "parameter_interval"},
        {"[serial]\nport = COM1 ; note\n", "port"},
        {"[mqtt]\nhost = broker\t# note\n", "host"},
        {"[mqtt]\nusername = # nobody\n", "username"},
        {"[write]\nTempSet = 50..85 ;note\n", "TempSet"},
    };
    for (const auto& [text, key] : commentsAfterValues)
        QTest::addRow("comment after %s", key)
            << QByteArray(text) << 2 << key << "a comment after the value";

    // The serial port.
    QTest::newRow("port missing") << QByteArray("[mqtt]\nhost = broker\n") << 0 << "port"
                                  << "missing: [serial] must give the port, e.g. port = COM1";
    QTest::newRow("empty file") << QByteArray() << 0 << "port"
                                << "missing";
    QTest::newRow("port empty") << QByteArray("[serial]\nport =\n") << 2 << "port"
                                << "required, e.g. port = COM1";
    const char* badPorts[] = {"COM0",  "COM51",   "COM01", "COM",  "com1",
                              "COM1x", "ttyUSB0", "/",     "/dev/"};
    for (const char* port : badPorts)
        QTest::addRow("port %s", port)
            << QByteArray("[serial]\nport = ") + port << 2 << "port"
            << QStringLiteral("expected COM1..COM50 or a device path such as /dev/ttyUSB0: '%1'")
                   .arg(QLatin1StringView(port));

    // Whole numbers.
    QTest::newRow("letters") << QByteArray("[serial]\nparameter_interval = abc\n") << 2
                             << "parameter_interval"
                             << "not a number: 'abc'";
    QTest::newRow("decimals") << QByteArray("[serial]\nparameter_interval = 1.5\n") << 2
                              << "parameter_interval"
                              << "not a number: '1.5'";
    QTest::newRow("plus sign") << QByteArray("[serial]\nparameter_interval = +5\n") << 2
                               << "parameter_interval"
                               << "not a number: '+5'";
    QTest::newRow("blank inside") << QByteArray("[serial]\nparameter_interval = 6 0\n") << 2
                                  << "parameter_interval"
                                  << "not a number: '6 0'";
    QTest::newRow("interval 0") << QByteArray("[serial]\nparameter_interval = 0\n") << 2
                                << "parameter_interval"
                                << "out of range 1..86400: '0'";
    QTest::newRow("interval 86401")
        << QByteArray("[serial]\nparameter_interval = 86401\n") << 2 << "parameter_interval"
        << "out of range 1..86400: '86401'";
    QTest::newRow("interval negative")
        << QByteArray("[serial]\nparameter_interval = -5\n") << 2 << "parameter_interval"
        << "out of range 1..86400: '-5'";
    QTest::newRow("beyond 64 bits")
        << QByteArray("[serial]\nparameter_interval = 99999999999999999999999\n") << 2
        << "parameter_interval"
        << "out of range";
    QTest::newRow("mqtt port 0") << QByteArray("[mqtt]\nport = 0\n") << 2 << "port"
                                 << "out of range 1..65535: '0'";
    QTest::newRow("mqtt port 65536") << QByteArray("[mqtt]\nport = 65536\n") << 2 << "port"
                                     << "out of range 1..65535";
    QTest::newRow("keep_days 0") << QByteArray("[archive]\nkeep_days = 0\n") << 2 << "keep_days"
                                 << "out of range 1..";
    QTest::newRow("max_per_hour 0")
        << QByteArray("[write]\nmax_per_hour = 0\n") << 2 << "max_per_hour"
        << "out of range 1..3600";
    QTest::newRow("max_per_hour 3601")
        << QByteArray("[write]\nmax_per_hour = 3601\n") << 2 << "max_per_hour"
        << "out of range 1..3600";
    QTest::newRow("max_per_hour in capitals")
        << QByteArray("[write]\nMAX_PER_HOUR = 5\n") << 2 << "MAX_PER_HOUR"
        << "not a parameter key of the controller";

    // Write bounds.
    QTest::newRow("counter") << QByteArray("[write]\nDriftTid = 0..10\n") << 2 << "DriftTid"
                             << "DriftTid is a counter and can never be written remotely";
    QTest::newRow("counter in small letters")
        << QByteArray("[write]\ndrifttid = 0..10\n") << 2 << "drifttid"
        << "DriftTid is a counter and can never be written remotely";
    QTest::newRow("no such parameter") << QByteArray("[write]\nFoo = 1..2\n") << 2 << "Foo"
                                       << "not a parameter key of the controller";
    QTest::newRow("T5 has no key") << QByteArray("[write]\nT5 = 1..2\n") << 2 << "T5"
                                   << "not a parameter key";
    QTest::newRow("point title instead of key") << QByteArray("[write]\nT6 = 1..2\n") << 2 << "T6"
                                                << "not a parameter key";
    QTest::newRow("bounds reversed") << QByteArray("[write]\nTempSet = 90..50\n") << 2 << "TempSet"
                                     << "lower bound 90 above upper bound 50";
    QTest::newRow("bounds reversed by a fraction")
        << QByteArray("[write]\nT4 = 0.5..0.25\n") << 2 << "T4"
        << "lower bound 0.5 above upper bound 0.25";
    QTest::newRow("negative bounds reversed")
        << QByteArray("[write]\nLarmTemp = -1..-2.5\n") << 2 << "LarmTemp"
        << "lower bound -1 above upper bound -2.5";
    // Bounds the point cannot hold would offer Home Assistant values that
    // every command refuses, and a range within one step of the point none.
    QTest::newRow("bound beyond a word")
        << QByteArray("[write]\nTempSet = 0..100000\n") << 2 << "TempSet"
        << "beyond what TempSet can hold, 0..65535";
    QTest::newRow("bound beyond a byte") << QByteArray("[write]\nPN = 0..256\n") << 2 << "PN"
                                         << "beyond what PN can hold, 0..255";
    QTest::newRow("bound beyond a time") << QByteArray("[write]\nT1 = 1..5000\n") << 2 << "T1"
                                         << "beyond what T1 can hold, 0..4294.91";
    QTest::newRow("negative bound on a point without sign")
        << QByteArray("[write]\nLarmTemp = -10..-2.5\n") << 2 << "LarmTemp"
        << "LarmTemp holds no negative value: -10";
    QTest::newRow("negative lower bound only")
        << QByteArray("[write]\nIntegrator = -1..100\n") << 2 << "Integrator"
        << "Integrator holds no negative value: -1";
    QTest::newRow("range narrower than a step of a time")
        << QByteArray("[write]\nT1 = 1..1.05\n") << 2 << "T1"
        << "range 1..1.05 narrower than one step of T1 (0.065536)";
    QTest::newRow("range narrower than a whole step")
        << QByteArray("[write]\nTempSet = 70..70.5\n") << 2 << "TempSet"
        << "narrower than one step of TempSet (1)";
    QTest::newRow("range of one value")
        << QByteArray("[write]\nTempSet = 70..70\n") << 2 << "TempSet"
        << "narrower than one step of TempSet (1)";
    QTest::newRow("no range") << QByteArray("[write]\nTempSet = 50\n") << 2 << "TempSet"
                              << "expected a range min..max, e.g. 50..85: '50'";
    QTest::newRow("empty range") << QByteArray("[write]\nTempSet =\n") << 2 << "TempSet"
                                 << "expected a range min..max";
    const char* badBounds[][2] = {
        {"50..", ""},
        {"..85", ""},
        {"5e1..90", "5e1"},
        {"50,5..90", "50,5"},
        {"0x10..90", "0x10"},
        {"5 0..90", "5 0"},
        {".5..1", ".5"},
        {"1...2", ".2"},
        {"+5..6", "+5"},
        {"50..85..90", "85..90"},
        {"-..5", "-"},
        {"inf..1", "inf"},
        {"0..nan", "nan"},
        {"1..2.", "2."},
        {"1..\xc2\xb3", "\xc2\xb3"},
        {"\xd9\xa1..2", "\xd9\xa1"},
    };
    for (const auto& [range, number] : badBounds)
        QTest::addRow("bounds %s", range)
            << QByteArray("[write]\nT4 = ") + range << 2 << "T4"
            << QStringLiteral("not a number: '%1'").arg(QString::fromUtf8(number));
    QTest::newRow("bound beyond a double")
        << QByteArray("[write]\nT4 = 0..1") + QByteArray(400, '0') << 2 << "T4"
        << "number out of range: '1000";

    // Names and topics.
    QTest::newRow("host with a blank") << QByteArray("[mqtt]\nhost = local host\n") << 2 << "host"
                                       << "not a host name";
    const char* badPrefixes[][2] = {
        {"a/+/b", "'+' is an MQTT wildcard"},
        {"glodrik#", "'#' is an MQTT wildcard"},
        {"/glodrik", "may not begin or end"},
        {"glodrik/", "may not begin or end"},
        {"/", "may not begin or end"},
        {"a//b", "empty topic level in 'a//b'"},
        {"$SYS/glodrik", "may not begin with '$'"},
    };
    for (const auto& [prefix, message] : badPrefixes)
        QTest::addRow("topic_prefix %s", prefix)
            << QByteArray("[mqtt]\ntopic_prefix = ") + prefix << 2 << "topic_prefix" << message;
    QTest::newRow("discovery_prefix wildcard")
        << QByteArray("[mqtt]\ndiscovery_prefix = home+assistant\n") << 2 << "discovery_prefix"
        << "'+' is an MQTT wildcard";
    const char* badNames[] = {"pannrum/1", "pannrum.lan", "pann rum", "gl\u00f6drik", "a+b", "#"};
    for (const char* name : badNames)
        QTest::addRow("name %s", name)
            << QByteArray("[mqtt]\nname = ") + name << 2 << "name"
            << QStringLiteral("a name may hold only ASCII letters, digits, '-' and '_': '%1'")
                   .arg(QString::fromUtf8(name));

    // Files.
    QTest::newRow("password file relative")
        << QByteArray("[mqtt]\nusername = u\npassword_file = secret\n") << 3 << "password_file"
        << "not an absolute path: 'secret'";
    QTest::newRow("CA file relative")
        << QByteArray("[mqtt]\ntls_ca_file = ca.pem\n") << 2 << "tls_ca_file"
        << "not an absolute path";
    QTest::newRow("archive folder relative")
        << QByteArray("[archive]\nfolder = var/glodrik\n") << 2 << "folder"
        << "not an absolute path";
    QTest::newRow("password without user")
        << QByteArray("[serial]\nport = COM1\n[mqtt]\npassword_file = /etc/glodrik/pw\n") << 4
        << "password_file"
        << "a password needs a username";
}

void TestBridgeConfig::badFiles() {
    QFETCH(QByteArray, text);
    QFETCH(int, line);
    QFETCH(QString, key);
    QFETCH(QString, message);
    try {
        ParseBridgeConfig(text, kFileName);
        QFAIL("no error");
    } catch (const TBridgeConfigError& error) {
        QCOMPARE(error.File, kFileName);
        QCOMPARE(error.Line, line);
        QCOMPARE(error.Key, key);
        QVERIFY2(error.Message.contains(message), qPrintable(error.Message));
        const QString where = kFileName + (line > 0 ? u':' + QString::number(line) : QString()) +
                              QStringLiteral(": ") +
                              (key.isEmpty() ? QString() : key + QStringLiteral(": "));
        QCOMPARE(QString::fromStdString(error.what()), where + error.Message);
    }
}

void TestBridgeConfig::writeBound_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("spelling");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");

    QTest::newRow("as in the table") << "TempSet" << true << "TempSet" << 50.0 << 85.0;
    QTest::newRow("small letters") << "tempset" << true << "TempSet" << 50.0 << 85.0;
    QTest::newRow("second bound") << "T4" << true << "T4" << 0.5 << 12.25;
    QTest::newRow("key of the table, not listed") << "T1" << false << "" << 0.0 << 0.0;
    QTest::newRow("with a blank") << "TempSet " << false << "" << 0.0 << 0.0;
    QTest::newRow("empty") << "" << false << "" << 0.0 << 0.0;
}

void TestBridgeConfig::writeBound() {
    QFETCH(QString, key);
    QFETCH(bool, found);
    const TBridgeConfig config = ParseBridgeConfig(
        "[serial]\nport = COM1\n[write]\nTempSet = 50..85\nT4 = 0.5..12.25\n", kFileName);
    const TWriteBound* bound = config.WriteBound(key);
    QCOMPARE(bound != nullptr, found);
    if (bound) {
        QTEST(bound->Key, "spelling");
        QTEST(bound->Min, "min");
        QTEST(bound->Max, "max");
    }
}

void TestBridgeConfig::missingFile() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("none.conf");
    try {
        ReadBridgeConfig(path);
        QFAIL("no error");
    } catch (const TBridgeConfigError& error) {
        QCOMPARE(error.File, path);
        QCOMPARE(error.Line, 0);
        QCOMPARE(error.Key, QString());
        QCOMPARE(QString::fromStdString(error.what()),
                 path + QStringLiteral(": the configuration file does not exist"));
    }
}

void TestBridgeConfig::folderAsFile() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    try {
        ReadBridgeConfig(dir.path());
        QFAIL("no error");
    } catch (const TBridgeConfigError& error) {
        QCOMPARE(error.Line, 0);
        QVERIFY2(error.Message.contains("not a regular file"), error.what());
    }
}

// A self-signed certificate, as a CA file holds one.
const QByteArray kCertificate = "-----BEGIN CERTIFICATE-----\n"
                                "MIIBjDCCATGgAwIBAgIUYugPWDTpQi94h5fnjpyczyQaORswCgYIKoZIzj0EAwIw\n"
                                "GjEYMBYGA1UEAwwPZ2xvZHJpay10ZXN0LWNhMCAXDTI2MTIxNDAzNTg1NVoYDzIx\n"
                                "MjYxMTIwMDM1ODU1WjAaMRgwFgYDVQQDDA9nbG9kcmlrLXRlc3QtY2EwWTATBgcq\n"
                                "hkjOPQIBBggqhkjOPQMBBwNCAASldhfWQKVNGy+lTN4mff2PwevSJrRIxAmtayY0\n"
                                "zyw2oDj6hAZopKLJonaFCNZlZQexDDJuSsnky8u02XRlL3rro1MwUTAdBgNVHQ4E\n"
                                "FgQU6EvRPA1wtoh8VGKQXnRAtIYC5+wwHwYDVR0jBBgwFoAU6EvRPA1wtoh8VGKQ\n"
                                "XnRAtIYC5+wwDwYDVR0TAQH/BAUwAwEB/zAKBggqhkjOPQQDAgNJADBGAiEA4sLq\n"
                                "FRcToJTwTUibwqJwwYSlVOUn5DESbRKgC0Av6YACIQCKz9YMM9YH1q4nS/up7E2O\n"
                                "CLxHAZ1MBudG0sMCOBuN2w==\n"
                                "-----END CERTIFICATE-----\n";

void TestBridgeConfig::secrets_data() {
    QTest::addColumn<QByteArray>("password"); // the password file's bytes
    QTest::addColumn<int>("mode");            // of the password file; -1: no file
    QTest::addColumn<QString>("ca");          // "", "missing", "file" or "folder"
    QTest::addColumn<QString>("expected");    // the password read
    QTest::addColumn<QString>("errorKey");    // empty: no error
    QTest::addColumn<QString>("message");     // a part of the error, after the file's path

    QTest::newRow("0600: first line") << QByteArray("hemligt\nandra raden\n") << 0600 << ""
                                      << "hemligt"
                                      << ""
                                      << "";
    QTest::newRow("0400: CR LF, blanks kept")
        << QByteArray(" h\xc3\xa4mligt \r\nx") << 0400 << "" << QString::fromUtf8(" hämligt ") << ""
        << "";
    QTest::newRow("0600: no line end") << QByteArray("pw") << 0600 << ""
                                       << "pw"
                                       << ""
                                       << "";
    QTest::newRow("0644") << QByteArray("pw\n") << 0644 << ""
                          << ""
                          << "password_file"
                          << " is readable by others; chmod 600 it";
    QTest::newRow("0640") << QByteArray("pw\n") << 0640 << ""
                          << ""
                          << "password_file"
                          << " is readable by others";
    QTest::newRow("0604") << QByteArray("pw\n") << 0604 << ""
                          << ""
                          << "password_file"
                          << " is readable by others";
    QTest::newRow("0620") << QByteArray("pw\n") << 0620 << ""
                          << ""
                          << "password_file"
                          << " is writable by others; chmod 600 it";
    QTest::newRow("0602") << QByteArray("pw\n") << 0602 << ""
                          << ""
                          << "password_file"
                          << " is writable by others";
    QTest::newRow("empty") << QByteArray() << 0600 << ""
                           << ""
                           << "password_file"
                           << " has an empty first line";
    QTest::newRow("empty first line") << QByteArray("\npw\n") << 0600 << ""
                                      << ""
                                      << "password_file"
                                      << " has an empty first line";
    QTest::newRow("not UTF-8") << QByteArray("p\xffw\n") << 0600 << ""
                               << ""
                               << "password_file"
                               << " is not UTF-8 text";
    QTest::newRow("missing") << QByteArray() << -1 << ""
                             << ""
                             << "password_file"
                             << " does not exist";
    QTest::newRow("CA file") << QByteArray("pw\n") << 0600 << "file"
                             << "pw"
                             << ""
                             << "";
    QTest::newRow("CA file missing") << QByteArray("pw\n") << 0600 << "missing"
                                     << ""
                                     << "tls_ca_file"
                                     << " does not exist";
    QTest::newRow("CA file without a certificate") << QByteArray("pw\n") << 0600 << "text"
                                                   << ""
                                                   << "tls_ca_file"
                                                   << " holds no certificate (PEM)";
    QTest::newRow("CA file a folder") << QByteArray("pw\n") << 0600 << "folder"
                                      << ""
                                      << "tls_ca_file"
                                      << " is not a regular file";
    // The TLS library would read it only when it connects, and fail then at every try.
    QTest::newRow("CA file with no certificate between its markers")
        << QByteArray("pw\n") << 0600 << "garbage"
        << ""
        << "tls_ca_file"
        << " holds a certificate that cannot be read: certificate 1: ";
    QTest::newRow("CA file with a certificate, then garbage")
        << QByteArray("pw\n") << 0600 << "file and garbage"
        << ""
        << "tls_ca_file"
        << " holds a certificate that cannot be read: certificate 2: ";
    QTest::newRow("CA file of two certificates") << QByteArray("pw\n") << 0600 << "two files"
                                                 << "pw"
                                                 << ""
                                                 << "";
}

void TestBridgeConfig::secrets() {
    QFETCH(QByteArray, password);
    QFETCH(int, mode);
    QFETCH(QString, ca);
    QFETCH(QString, expected);
    QFETCH(QString, errorKey);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString passwordPath = dir.filePath("mqtt-password");
    if (mode >= 0)
        WriteFile(passwordPath, password, mode);
    QString caPath;
    const QByteArray garbage = "-----BEGIN CERTIFICATE-----\nbm90IGEgY2VydGlmaWNhdGU=\n"
                               "-----END CERTIFICATE-----\n";
    if (ca == "file") {
        caPath = dir.filePath("ca.pem");
        WriteFile(caPath, kCertificate, 0644);
    } else if (ca == "two files") {
        caPath = dir.filePath("ca.pem");
        WriteFile(caPath, kCertificate + "\n" + kCertificate, 0644);
    } else if (ca == "garbage") {
        caPath = dir.filePath("ca.pem");
        WriteFile(caPath, garbage, 0644);
    } else if (ca == "file and garbage") {
        caPath = dir.filePath("ca.pem");
        WriteFile(caPath, kCertificate + garbage, 0644);
    } else if (ca == "text") {
        caPath = dir.filePath("ca.pem");
        WriteFile(caPath, "not a certificate\n", 0644);
    } else if (ca == "missing") {
        caPath = dir.filePath("none.pem");
    } else if (ca == "folder") {
        caPath = dir.path();
    }
    const QString configPath = dir.filePath("bridge.conf");
    WriteFile(configPath,
              "[serial]\nport = COM1\n[mqtt]\nusername = glodrik\npassword_file = " +
                  QFile::encodeName(passwordPath) + "\ntls_ca_file = " + QFile::encodeName(caPath) +
                  '\n',
              0644);

    try {
        const TBridgeConfig config = ReadBridgeConfig(configPath);
        QVERIFY2(errorKey.isEmpty(), "no error where one was expected");
        QCOMPARE(config.Mqtt.Password, expected);
        QCOMPARE(config.Mqtt.TlsCaFile, caPath);
    } catch (const TBridgeConfigError& error) {
        QVERIFY2(!errorKey.isEmpty(), error.what());
        QCOMPARE(error.File, configPath);
        QCOMPARE(error.Line, errorKey == "password_file" ? 5 : 6);
        QCOMPARE(error.Key, errorKey);
        const QString file = errorKey == "password_file" ? passwordPath : caPath;
        QVERIFY2(error.Message.contains(file + message), error.what());
    }
}

void TestBridgeConfig::shippedExample() {
    // The example shows every key with its default and the port COM1.
    const QString path =
        QStringLiteral(GLODRIK_SOURCE_DIR "/programs/glodrik-bridge/glodrik-bridge.conf");
    const auto withoutLines = [](QMap<QString, QString> fields) {
        for (auto field = fields.begin(); field != fields.end();)
            field = field.key().startsWith("line:") ? fields.erase(field) : std::next(field);
        return fields;
    };
    try {
        QCOMPARE(withoutLines(Fields(ReadBridgeConfig(path))),
                 withoutLines(Fields(ParseBridgeConfig("[serial]\nport = COM1\n", kFileName))));
    } catch (const TBridgeConfigError& error) {
        QFAIL(error.what());
    }
}

void TestBridgeConfig::shippedExampleWrites() {
    // The example's commented-out bounds, taken in, are bounds the bridge accepts.
    QFile file(QStringLiteral(GLODRIK_SOURCE_DIR "/programs/glodrik-bridge/glodrik-bridge.conf"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(file.readAll());
    static const QRegularExpression example(
        QStringLiteral(R"(^#[ \t]*(\w+[ \t]*=[ \t]*-?[\d.]+\.\.-?[\d.]+)[ \t]*$)"),
        QRegularExpression::MultilineOption);
    QStringList keys;
    for (const QRegularExpressionMatch& match : example.globalMatch(text))
        keys << match.captured(1).section(u'=', 0, 0).trimmed();
    QVERIFY2(keys.size() >= 2, "the example shows no write bounds");
    text.replace(example, QStringLiteral("\\1"));
    try {
        const TBridgeConfig config = ParseBridgeConfig(text.toUtf8(), file.fileName());
        for (const QString& key : keys)
            QVERIFY2(config.WriteBound(key), qPrintable(key));
    } catch (const TBridgeConfigError& error) {
        QFAIL(error.what());
    }
}

QTEST_GUILESS_MAIN(TestBridgeConfig)
#include "tst_bridgeconfig.moc"
