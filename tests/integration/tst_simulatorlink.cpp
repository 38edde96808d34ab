#include "tst_simulatorlink.h"

#include "eventtimer.h"
#include "kolvosim.h"
#include "tapdcomport.h"
#include "testpty.h"
#include "transact.h"

#include <QRegularExpression>
#include <QThread>

#include <memory>

namespace {

constexpr int kSimulatorCom = 48;

std::unique_ptr<ComLinkFolderScope> links;
std::unique_ptr<TKolvoSim> simulator;

} // namespace

void TestSimulatorLink::init() {
    links = std::make_unique<ComLinkFolderScope>();
    simulator = std::make_unique<TKolvoSim>();
    QVERIFY(simulator->Start(kSimulatorCom));
}

void TestSimulatorLink::cleanup() {
    if (simulator)
        QVERIFY(simulator->Stop());
    simulator.reset();
    links.reset();
}

// Each row: request frame and the shape of the reply text the controller gives.
void TestSimulatorLink::readsAndWritesThroughTheSimulator_data() {
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("reply");
    QTest::newRow("Inputs, a byte") << QByteArray(" RC\r") << "^C[0-9A-F]{2}$";
    QTest::newRow("Temperatur, a word") << QByteArray(" Ra\r") << "^a[0-9A-F]{4}$";
    QTest::newRow("IntegratorIntern, signed") << QByteArray(" Rj\r") << "^j[0-9A-F]{4}$";
    QTest::newRow("Version, text") << QByteArray(" RV\r") << "^V\\S+$";
    QTest::newRow("write the set point") << QByteArray(" WU02BC\r") << "^U02BC$";
}

void TestSimulatorLink::readsAndWritesThroughTheSimulator() {
    QFETCH(QByteArray, frame);
    QFETCH(QString, reply);
    TApdComPort port;
    port.AutoOpen = false;
    port.SetComNumber(kSimulatorCom);
    port.SetOpen(true);
    const QByteArray text = Transact(port, frame);
    QVERIFY2(QRegularExpression(reply).match(QString::fromLatin1(text)).hasMatch(),
             text.constData());
    if (frame.startsWith(" W")) {
        // The written value is what the controller holds now.
        QCOMPARE(Transact(port, " RU\r"), QByteArray("U02BC"));
    }
    port.SetOpen(false);
}

void TestSimulatorLink::simulatorIsListedInThePrompt() {
    QVERIFY(TApdComPort::PortExists(kSimulatorCom));
    QVERIFY(!TApdComPort::PortExists(kSimulatorCom + 1));
}
