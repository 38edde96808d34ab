#include "tst_networkports.h"

#include "networkports.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// Registering TNetworkPort lets problems_data put whole ports in a data column and lets QFETCH
// take them out again in problems().
Q_DECLARE_METATYPE(TNetworkPort)

namespace {

// Only the name, host and port number are set; every other field keeps its default, so a port
// built here is a plain entry without TLS, as the "plain" row of problems_data expects.
TNetworkPort Port(const QString& name, const QString& host = QStringLiteral("panna.local"),
                  quint16 number = 4001) {
    TNetworkPort port;
    port.Name = name;
    port.Host = host;
    port.Port = number;
    return port;
}

} // namespace

// Qt Test calls cleanup after each test function, so the ports that numbersStayWithTheirPorts and
// settingsReadBack put in the singleton never reach the next test.
void TestNetworkPorts::cleanup() {
    TNetworkPorts::Instance().Clear();
}

void TestNetworkPorts::numbersStayWithTheirPorts() {
    TNetworkPorts& ports = TNetworkPorts::Instance();
    const int first = ports.Add(Port(QStringLiteral("Pannan")));
    const int second = ports.Add(Port(QStringLiteral("Stugan")));
    // IsNetworkNumber tells a number handed out by Add from an ordinary COM number, and 50 is
    // checked as one that is not a network number.
    QVERIFY(IsNetworkNumber(first) && !IsNetworkNumber(50));
    QVERIFY(second != first);
    // The same name (in any case) replaces the port and keeps its number.
    QCOMPARE(ports.Add(Port(QStringLiteral("PANNAN"), QStringLiteral("10.0.0.2"))), first);
    QCOMPARE(ports.Find(first)->Host, QStringLiteral("10.0.0.2"));
    QCOMPARE(ports.NumberOf(QStringLiteral("stugan")), second);
    // PortName gives the stored name for a network number, which here is the replacing upper-case
    // spelling, and "COM" followed by the number for anything else, so 7 gives "COM7".
    QCOMPARE(PortName(first), QStringLiteral("PANNAN"));
    QCOMPARE(PortName(7), QStringLiteral("COM7"));
    // A removed port's number is not given again in the run.
    ports.Remove(first);
    QVERIFY(!ports.Find(first));
    QCOMPARE(ports.NumberOf(QStringLiteral("Pannan")), 0);
    const int third = ports.Add(Port(QStringLiteral("Pannan")));
    QVERIFY(third != first && third != second);
    // The removed port is gone from the list, and the re-added name appears under its new number
    // after the surviving one.
    QCOMPARE(ports.Numbers(), (QList<int>{second, third}));
}

void TestNetworkPorts::settingsReadBack() {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("glodrik.conf"));
    TNetworkPorts& ports = TNetworkPorts::Instance();
    TNetworkPort tls = Port(QStringLiteral("Pannan via bryggan"), QStringLiteral("::1"), 4001);
    tls.Tls = true;
    tls.CaFile = QStringLiteral("/etc/ssl/ca.pem");
    tls.CertFile = QStringLiteral("/home/t/tekniker.pem");
    tls.KeyFile = QStringLiteral("/home/t/tekniker.key");
    ports.Add(tls);
    ports.Add(Port(QStringLiteral("ser2net")));
    // The parsed command-line port is added like the others, but the count after Load shows it
    // does not come back from the file.
    TNetworkPort once = *ParseRfc2217Url(QStringLiteral("rfc2217://10.1.1.1:2000"));
    ports.Add(once);
    {
        // The inner scope ends this QSettings before Clear, and its destructor writes the file, so
        // the second QSettings below reads what was saved.
        QSettings settings(file, QSettings::IniFormat);
        ports.Save(settings);
        // An entry that is no sound port, as a hand-edited file may hold.
        settings.beginWriteArray(QStringLiteral("NetworkPorts"));
        settings.setArrayIndex(2);
        settings.setValue(QStringLiteral("name"), QStringLiteral("trasig"));
        settings.setValue(QStringLiteral("host"), QStringLiteral("panna.local"));
        // 99999 is above the quint16 range of a port number, so this entry can only be read back
        // as broken.
        settings.setValue(QStringLiteral("port"), QStringLiteral("99999"));
        settings.endArray();
    }
    ports.Clear();
    QSettings settings(file, QSettings::IniFormat);
    ports.Load(settings);
    const QList<int> numbers = ports.Numbers();
    QCOMPARE(numbers.size(), 2); // the command line's and the broken one are not there
    // The TLS port compares equal as a whole, so its host, TLS flag and all three file paths
    // survive the round trip; it comes first because it was added first.
    QCOMPARE(*ports.Find(numbers[0]), tls);
    QCOMPARE(ports.Find(numbers[1])->Name, QStringLiteral("ser2net"));
    // An IPv6 host is put in brackets so that the colon before the port number is not taken as
    // part of the address.
    QCOMPARE(tls.Address(), QStringLiteral("[::1]:4001"));
}

void TestNetworkPorts::twoWindowsKeepEachOthersPorts() {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("glodrik.conf"));
    // saved reads the file into a fresh local TNetworkPorts, not the singleton, so each check sees
    // only what is on disk.
    const auto saved = [&file] {
        TNetworkPorts read;
        QSettings settings(file, QSettings::IniFormat);
        read.Load(settings);
        QStringList names;
        for (const int number : read.Numbers())
            names << read.Find(number)->Name;
        return names;
    };
    // Two windows each add a port of their own; neither run knows the other's.
    const auto add = [&file](const QString& name) {
        QSettings settings(file, QSettings::IniFormat);
        // SaveAdded is static and writes straight to the file, so each call stands for a run that
        // knows only its own port.
        TNetworkPorts::SaveAdded(settings, Port(name));
    };
    add(QStringLiteral("Pannan"));
    add(QStringLiteral("Stugan"));
    QCOMPARE(saved(), (QStringList{QStringLiteral("Pannan"), QStringLiteral("Stugan")}));
    // Added again with a new host: replaced, in its place.
    TNetworkPort moved = Port(QStringLiteral("Pannan"), QStringLiteral("10.0.0.9"), 4001);
    {
        QSettings settings(file, QSettings::IniFormat);
        TNetworkPorts::SaveAdded(settings, moved);
    }
    QCOMPARE(saved(), (QStringList{QStringLiteral("Pannan"), QStringLiteral("Stugan")}));
    // The second removes its own; the first's stays.
    {
        QSettings settings(file, QSettings::IniFormat);
        // The name is given in lower case; removal still matches "Stugan".
        TNetworkPorts::SaveRemoved(settings, QStringLiteral("stugan"));
    }
    QCOMPARE(saved(), QStringList{QStringLiteral("Pannan")});
    TNetworkPorts read;
    QSettings settings(file, QSettings::IniFormat);
    read.Load(settings);
    // The loaded entry equals moved as a whole, so the second SaveAdded replaced the old host
    // instead of keeping it.
    QCOMPARE(*read.Find(read.Numbers().value(0)), moved);
}

void TestNetworkPorts::urls_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("address"); // empty: not a network port
    QTest::newRow("host and port") << "rfc2217://192.168.1.20:4001"
                                   << "192.168.1.20:4001";
    QTest::newRow("a name, upper case scheme") << "RFC2217://panna.local:2000/"
                                               << "panna.local:2000";
    QTest::newRow("IPv6") << "rfc2217://[::1]:4001"
                          << "[::1]:4001";
    // Every row from here must give no port: an address needs a host and a nonzero port, with no
    // path and no user, and the scheme must be rfc2217.
    QTest::newRow("no port") << "rfc2217://panna.local" << QString();
    QTest::newRow("port 0") << "rfc2217://panna.local:0" << QString();
    QTest::newRow("a path") << "rfc2217://panna.local:4001/x" << QString();
    QTest::newRow("a user") << "rfc2217://root@panna.local:4001" << QString();
    QTest::newRow("another scheme") << "telnet://panna.local:4001" << QString();
    QTest::newRow("a COM name") << "COM5" << QString();
}

void TestNetworkPorts::urls() {
    QFETCH(QString, text);
    QFETCH(QString, address);
    const std::optional<TNetworkPort> port = ParseRfc2217Url(text);
    QCOMPARE(port.has_value(), !address.isEmpty());
    if (port) {
        QCOMPARE(port->Address(), address);
        // A parsed port is named by the whole text as typed, and it starts out neither saved nor
        // using TLS.
        QCOMPARE(port->Name, text);
        QVERIFY(!port->Saved && !port->Tls);
    }
}

void TestNetworkPorts::problems_data() {
    QTest::addColumn<TNetworkPort>("port");
    QTest::addColumn<QString>("problem"); // the start of it; empty: none
    TNetworkPort plain = Port(QStringLiteral("Pannan"));
    QTest::newRow("plain") << plain << QString();
    TNetworkPort tls = plain;
    tls.Tls = true;
    // TLS with no CA file set is accepted as it stands.
    QTest::newRow("TLS with the system's CAs") << tls << QString();
    QTest::newRow("no name") << Port(QStringLiteral(" ")) << QString::fromUtf8("Ge porten");
    QTest::newRow("a COM name") << Port(QStringLiteral("com3")) << QString::fromUtf8("Namnet");
    QTest::newRow("an address as name")
        << Port(QStringLiteral("rfc2217://x:1")) << QString::fromUtf8("Namnet");
    QTest::newRow("no host") << Port(QStringLiteral("P"), QString()) << QString::fromUtf8("Ange v");
    QTest::newRow("port 0") << Port(QStringLiteral("P"), QStringLiteral("h"), 0)
                            << QString::fromUtf8("Ange ett portnummer");
    TNetworkPort half = tls;
    half.CertFile = QStringLiteral("/etc/hostname");
    QTest::newRow("a certificate without its key") << half << QString::fromUtf8("Ange både");
    TNetworkPort missing = tls;
    missing.CaFile = QStringLiteral("/nonexistent/ca.pem");
    QTest::newRow("a CA file that is not there") << missing << QString::fromUtf8("Filen");
}

void TestNetworkPorts::problems() {
    QFETCH(TNetworkPort, port);
    QFETCH(QString, problem);
    const QString found = NetworkPortProblem(port);
    // The problem column holds only the start of the expected message, so startsWith is used, and
    // qPrintable(found) puts the full message into any failure report.
    if (problem.isEmpty())
        QVERIFY2(found.isEmpty(), qPrintable(found));
    else
        QVERIFY2(found.startsWith(problem), qPrintable(found));
}
