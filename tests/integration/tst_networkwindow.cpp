/*
 * Integration tests that drive the main window and the driver program against network ports on
 * loopback. TPortAndErrors registers one far end in the shared TNetworkPorts list and routes
 * TGlodrikApplication::ErrorBox into a string list, so each test can count the error boxes the
 * window would show. One test picks the port in the selection prompt, connects through ser2net to
 * the simulator, writes a set point and then loses the far end. Another leaves a connection
 * hanging on a silent listener, cancels it, and then lets it fail while the window's timers keep
 * running. The last runs the driver with a --port option and checks its output and exit code.
 */
#include "tst_networkwindow.h"

#include "networkports.h"
#include "servedsimulator.h"
#include "tapdcomport.h"
#include "tcomselectform.h"
#include "testsupport.h"
#include "tformmain.h"
#include "tglodrikapplication.h"
#include "tlinkconnection.h"
#include "tmessagebox.h"
#include "tportstatus.h"
#include "tprocessimage.h"
#include "tzuio.h"
#include "ui_tformmain.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// A network port to a far end on loopback, added for a test, and the error
// boxes shown meanwhile; the port and the boxes' hook go when it does.
class TPortAndErrors {
public:
    // Number is whatever TNetworkPorts::Add returns; the tests use it as the com number and as the
    // item data in the port prompt.
    TPortAndErrors(const QString& name, quint16 port) {
        TNetworkPort far;
        far.Name = name;
        far.Host = QStringLiteral("127.0.0.1");
        far.Port = port;
        Number = TNetworkPorts::Instance().Add(far);
        // The hook captures this, which is why copying is deleted below: a copy would still write
        // into the original's Errors.
        TGlodrikApplication::ErrorBox = [this](const QString&, const QString& text) {
            Errors << text;
        };
    }
    // FPrevious is filled by its member initializer before the constructor body replaces the hook,
    // so this puts back the hook that was there before.
    ~TPortAndErrors() {
        TGlodrikApplication::ErrorBox = FPrevious;
        // Clear empties the whole list, not only the port this object added.
        TNetworkPorts::Instance().Clear();
    }
    TPortAndErrors(const TPortAndErrors&) = delete;
    TPortAndErrors& operator=(const TPortAndErrors&) = delete;

    int Number = 0;
    QStringList Errors;

private:
    std::function<void(const QString&, const QString&)> FPrevious = TGlodrikApplication::ErrorBox;
};

} // namespace

void TestNetworkWindow::connectsThroughSer2netAndLosesTheLine() {
    TServedSimulator served;
    QVERIFY(served.Start(45));
    TSer2net& ser2net = served.ser2net;
    // Declared before the form, so it is destroyed after it and the error hook stays in place for
    // as long as the form exists.
    TPortAndErrors far(QStringLiteral("Pannan"), ser2net.Port());
    const int number = far.Number;
    const QStringList& errors = far.Errors;

    TFormMain form;
    // "Anslut" asks for the port: the network port, by its name.
    QString listed;
    // The handler is set up before the click on ButtonStart because that click is what brings up
    // the prompt.
    OnModal<TComSelectForm>(
        [&](TComSelectForm* prompt) {
            QComboBox* list = prompt->PortsComboBox();
            // findData looks the entry up by the port's number, not by its visible text.
            list->setCurrentIndex(list->findData(number));
            listed = list->currentText();
            prompt->findChild<QPushButton*>(QStringLiteral("OkBtn"))->click();
        },
        &form);
    QTest::mouseClick(form.Form().ButtonStart, Qt::LeftButton);
    QCOMPARE(listed, QStringLiteral("Pannan – 127.0.0.1:%1").arg(ser2net.Port()));
    // Right after the click the status already says "Ansluter", while the LED is still off,
    // because the open goes on in the background.
    QCOMPARE(form.PortStatus().Text(),
             QString::fromUtf8("Ansluter till Pannan – 127.0.0.1:%1 …").arg(ser2net.Port()));
    QTRY_VERIFY_WITH_TIMEOUT(form.Form().LedConnected->GetOn(), 5000);
    QCOMPARE(form.PortStatus().Text(),
             QStringLiteral("Pannan – 127.0.0.1:%1, 19200 8N1").arg(ser2net.Port()));
    // The version field keeps "..." until the first reply from the simulator has been read.
    QTRY_VERIFY_WITH_TIMEOUT(form.Form().EditVersion->text() != QStringLiteral("..."), 10000);

    // A new set point reaches the simulator and is read back.
    QLineEdit* setPoint = form.Form().EditTempSetpoint;
    setPoint->selectAll();
    QTest::keyClicks(setPoint, QStringLiteral("700"));
    QTest::keyClick(setPoint, Qt::Key_Return);
    // WriteRequest clears once the write has been sent, and UpdateRequest clears once the value
    // has been read back, so the text checked afterwards comes from the simulator.
    QTRY_VERIFY_WITH_TIMEOUT(!form.Image().PointOfCode('U')->WriteRequest, 5000);
    QTest::mouseClick(form.Form().ButtonUpdateAll, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!form.Image().PointOfCode('U')->UpdateRequest, 10000);
    QCOMPARE(setPoint->text(), QStringLiteral("700"));

    // The far end gone: a lost line, the port forgotten as a pulled adapter's.
    ser2net.Stop(true);
    QTRY_VERIFY_WITH_TIMEOUT(!form.Form().LedConnected->GetOn(), 5000);
    QTRY_VERIFY(!form.ComThread());
    // There is exactly one box, so the lost line is reported once and not again by the closing
    // that follows it.
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.first(),
             QString::fromUtf8("Förbindelsen genom Pannan (127.0.0.1:%1) bröts: fjärränden "
                               "stängde förbindelsen.")
                 .arg(ser2net.Port()));
    // The current number drops to 0 while LastComNumber keeps the port, as it does for an adapter
    // that was pulled out.
    QCOMPARE(form.ComPort1->ComNumber(), 0);
    QCOMPARE(form.ComPort1->LastComNumber(), number);
    QVERIFY(served.simulator.Stop());
}

void TestNetworkWindow::connectsWhileTheWindowRuns() {
    // A far end that takes the connection and never says a word.
    QTcpServer silent;
    // QTcpServer accepts in the event loop but never writes, so the RFC 2217 negotiation never
    // completes.
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    TPortAndErrors far(QStringLiteral("Stum"), silent.serverPort());
    const int number = far.Number;
    const QStringList& errors = far.Errors;
    TFormMain form;
    // With the number set in advance, Start opens no selection prompt.
    form.ComPort1->SetComNumber(quint16(number));
    const QString opening =
        QString::fromUtf8("Ansluter till Stum – 127.0.0.1:%1 …").arg(silent.serverPort());

    // The click returns with the connection under way; a second one stops it.
    QTest::mouseClick(form.Form().ButtonStart, Qt::LeftButton);
    QVERIFY(form.Link().Connecting());
    QCOMPARE(form.PortStatus().Text(), opening);
    QVERIFY(!form.Form().LedConnected->GetOn());
    // Meanwhile no program update opens a second connection to the far end.
    QStringList shown;
    // The override records every box and answers true; the scope guard removes it so that other
    // tests get real boxes.
    TMessageBox::Override = [&shown](TMessageBox::TKind, const QString& text, bool) {
        shown << text;
        return true;
    };
    const auto noBoxes = qScopeGuard([] { TMessageBox::Override = nullptr; });
    form.Form().UppdateraStyrprogram1->trigger();
    QCOMPARE(shown, QStringList{QString::fromUtf8("Du måste stäng av anslutning till styrningen "
                                                  "innan uppdatering kan ske.")});
    QTest::mouseClick(form.Form().ButtonStart, Qt::LeftButton);
    QVERIFY(!form.Link().Connecting());
    QVERIFY(!form.ComPort1->Opening());
    QVERIFY(!form.ComPort1->Open());
    QVERIFY(form.PortStatus().Text().isEmpty());

    // Left to run out, the window's timers go on meanwhile, and the cause shows.
    int ranWhileConnecting = 0;
    QTimer tick;
    // The bool adds 1 on each tick, so a count above 0 shows that the event loop ran while the
    // connection was still under way.
    connect(&tick, &QTimer::timeout, [&] { ranWhileConnecting += form.Link().Connecting(); });
    tick.start(50);
    QTest::mouseClick(form.Form().ButtonStart, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), 15000);
    QVERIFY(ranWhileConnecting > 0);
    // The wait gives a duplicate report time to arrive before the count is checked.
    QTest::qWait(200); // a second report would come now
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().startsWith(
                 QString::fromUtf8("Kan inte ansluta till Stum (127.0.0.1:%1): 127.0.0.1:%1 "
                                   "svarar inte som en nätverksport (RFC 2217)")
                     .arg(silent.serverPort())),
             qPrintable(errors.first()));
    QVERIFY(!form.Link().Connecting());
    QVERIFY(!form.Form().LedConnected->GetOn());
    QVERIFY(!form.ComPort1->Open());
    QVERIFY(form.PortStatus().Text().isEmpty());
    // This differs from the lost line earlier, where the number was reset to 0.
    QCOMPARE(form.ComPort1->ComNumber(), number); // a failed open is no lost port
}

void TestNetworkWindow::portOption_data() {
    QTest::addColumn<QString>("port"); // "%1": ser2net's port
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output"); // the start of standard output, or of the error
    QTest::newRow("an rfc2217 address")
        << "rfc2217://127.0.0.1:%1" << 0 << "connected rfc2217://127.0.0.1:%1 – 127.0.0.1:%1";
    // 44 is the number the served simulator is started on below.
    QTest::newRow("a COM number") << "COM44" << 0 << "connected COM44 – ";
    // Exit code 2, and the message is checked on standard error, not standard output.
    QTest::newRow("a name it does not know")
        << "Stugan" << 2 << QString::fromUtf8("glodrik: okänd port Stugan: ange COM1–COM50");
}

void TestNetworkWindow::portOption() {
    QFETCH(QString, port);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    TServedSimulator served;
    QVERIFY(served.Start(44));
    TSer2net& ser2net = served.ser2net;
    // XDG_CONFIG_HOME points at an empty temporary directory, so the driver starts without any
    // saved settings.
    QTemporaryDir config;
    QProcess driver;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    driver.setProcessEnvironment(environment);
    // arg is applied only when "%1" is present, so rows without a placeholder pass through
    // unchanged.
    const auto withPort = [&ser2net](const QString& text) {
        return text.contains(u"%1") ? text.arg(ser2net.Port()) : text;
    };
    driver.start(QStringLiteral(GLODRIK_DRIVER_PATH),
                 {QStringLiteral("connect"), QStringLiteral("--port"), withPort(port)});
    QVERIFY(driver.waitForFinished(20000));
    const QString out = QString::fromUtf8(driver.readAllStandardOutput());
    const QString error = QString::fromUtf8(driver.readAllStandardError());
    QCOMPARE(driver.exitCode(), exitCode);
    const QString expected = withPort(output);
    // Standard output is checked on success and standard error on failure; both are printed if the
    // check fails.
    QVERIFY2((exitCode == 0 ? out : error).startsWith(expected), qPrintable(out + error));
}
