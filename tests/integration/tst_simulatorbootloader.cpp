#include "tst_simulatorbootloader.h"

#include "kolvosim.h"
#include "networkports.h"
#include "programfile.h"
#include "ser2net.h"
#include "tapdcomport.h"
#include "tdownloadform.h"
#include "testpty.h"
#include "tmessagebox.h"
#include "ui_tdownloadform.h"

#include <QPointer>
#include <QScopeGuard>

namespace {

constexpr int kCom = 45;

// A program with records below and above the address limit 0x4000.
const QList<QByteArray> kBelow = {
    MakeHexRecord(0x0000, 4, QByteArray::fromHex("0000")),
    MakeHexRecord(0x0000, 0, QByteArray::fromHex("2146013601214701")),
    MakeHexRecord(0x0010, 0, QByteArray::fromHex("2146017E17C20001FF5F")),
    MakeHexRecord(0x3FF0, 0, QByteArray::fromHex("000102030405060708090A0B"))};
const QList<QByteArray> kAbove = {MakeHexRecord(0x4000, 0, QByteArray(16, char(0xFF))),
                                  MakeHexRecord(0xFFF0, 0, QByteArray::fromHex("00010203"))};
const QByteArray kEnd = ":00000001FF";

} // namespace

// Each row: the simulator's fault option and whether the file's fourth
// line is damaged; the status and message shown.
void TestSimulatorBootLoader::download_data() {
    QTest::addColumn<QStringList>("fault");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("accepted"); // records the simulator keeps (-1: not checked)
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<bool>("network"); // through ser2net on a network port
    QTest::newRow("clean") << QStringList{} << "Programmering Klar"
                           << "Programmering Ok!" << 5 << false << false;
    QTest::newRow("extra letters") << QStringList{"--bl-extra", "2"} << "Programmering Klar"
                                   << "Programmering Ok!" << 5 << false << false;
    QTest::newRow("wrong echo") << QStringList{"--bl-wrong-echo", "2"}
                                << QString::fromUtf8("!!Kommunikations störning!!")
                                << QString::fromUtf8("Kommunikationsstörningar") << -1 << false
                                << false;
    QTest::newRow("cannot program")
        << QStringList{"--bl-fail", "3"}
        << QString::fromUtf8("Internt fel i Processor,kan ej bränna")
        << QString::fromUtf8("går ej att uppdatera via PC") << -1 << false << false;
    QTest::newRow("silent") << QStringList{"--bl-silent", "2"} << "!!Inget Svar!!"
                            << "Ingen kontakt med styrsystemet" << -1 << false << false;
    QTest::newRow("late status") << QStringList{"--bl-late", "1"} << "!!Inget Svar!!"
                                 << "Ingen kontakt med styrsystemet" << -1 << false << false;
    QTest::newRow("line end after the status")
        << QStringList{"--bl-crlf"} << QString::fromUtf8("!!Kommunikations störning!!")
        << QString::fromUtf8("Kommunikationsstörningar") << -1 << false << false;
    // Told in the status row when chosen, with no box: "&Starta" is disabled.
    QTest::newRow("damaged file") << QStringList{}
                                  << QString::fromUtf8("Programfilen är felaktig, rad 4: fel "
                                                       "kontrollsumma.")
                                  << QString() << -1 << true << false;
    // Through ser2net: the echo of every character and the status cross the network.
    QTest::newRow("clean, through ser2net") << QStringList{} << "Programmering Klar"
                                            << "Programmering Ok!" << 5 << false << true;
    QTest::newRow("wrong echo, through ser2net")
        << QStringList{"--bl-wrong-echo", "2"} << QString::fromUtf8("!!Kommunikations störning!!")
        << QString::fromUtf8("Kommunikationsstörningar") << -1 << false << true;
}

void TestSimulatorBootLoader::download() {
    QFETCH(QStringList, fault);
    QFETCH(QString, status);
    QFETCH(QString, message);
    QFETCH(int, accepted);
    QFETCH(bool, damaged);
    QFETCH(bool, network);

    ComLinkFolderScope links;
    QTemporaryDir dir;
    const QString hex = dir.filePath(QStringLiteral("ny.hex"));
    const QString records = dir.filePath(QStringLiteral("records.hex"));
    const QString transcript = dir.filePath(QStringLiteral("transcript.txt"));
    {
        QFile file(hex);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A checksum damaged on the way to the PC.
        QByteArray fourth = kBelow[2];
        if (damaged)
            fourth.back() = fourth.back() == '0' ? '1' : '0';
        // Below and above the limit mixed, CR LF line ends, the end record last.
        file.write(kBelow[0] + "\r\n" + kBelow[1] + "\r\n" + kAbove[0] + "\r\n" + fourth +
                   "\r\n\r\n" + kAbove[1] + "\r\n" + kBelow[3] + "\r\n" + kEnd + "\r\n");
    }
    TKolvoSim simulator;
    QVERIFY(simulator.Start(
        kCom,
        QStringList{"--bootloader", "--bl-output", records, "--transcript", transcript} + fault));

    QStringList shown;
    TMessageBox::Override = [&](TMessageBox::TKind, const QString& text, bool) {
        shown << text;
        return true;
    };
    TSer2net ser2net;
    int port = kCom;
    if (network) {
        QVERIFY(ser2net.Start(simulator.Device()));
        TNetworkPort far;
        far.Name = QStringLiteral("Pannan");
        far.Host = QStringLiteral("127.0.0.1");
        far.Port = ser2net.Port();
        port = TNetworkPorts::Instance().Add(far);
    }
    const auto forget = qScopeGuard([] { TNetworkPorts::Instance().Clear(); });
    QPointer<TDownLoadForm> form(new TDownLoadForm);
    form->ApdComPort1->SetComNumber(quint16(port));
    form->FAddressLimit = 16384;
    form->LoadProgramFile(hex);
    QCOMPARE(form->Form().LabelStorlek->text(), QStringLiteral("8"));
    form->show();
    QCOMPARE(form->Form().ButtonStart->isEnabled(), !damaged);
    if (damaged) {
        QCOMPARE(form->Form().LabelStatus->text(), status);
        QTest::mouseClick(form->Form().ButtonClose, Qt::LeftButton);
        QTRY_VERIFY(form.isNull());
        QCOMPARE(shown, QStringList());
    }
    QString statusShown;
    TMessageBox::Override = [&](TMessageBox::TKind, const QString& text, bool) {
        statusShown = form->Form().LabelStatus->text();
        shown << text;
        return true;
    };
    if (!damaged) {
        form->ButtonStartClick();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().contains(message), qPrintable(shown.first()));
        QCOMPARE(statusShown, status);
        QTRY_VERIFY(form.isNull()); // closed after its message
    }
    TMessageBox::Override = nullptr;

    if (damaged) {
        // Not a record reached the boot loader.
        QVERIFY(simulator.Stop());
        QFile file(transcript);
        QVERIFY(!file.open(QIODevice::ReadOnly) || !file.readAll().contains(" RX "));
        return;
    }
    if (accepted >= 0) {
        QTRY_VERIFY(QFile::exists(records));
        QFile file(records);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> kept = file.readAll().split('\n');
        // Exactly the records below the limit, in order, then the end record.
        QCOMPARE(kept.mid(0, accepted), kBelow + QList<QByteArray>{kEnd});
    }
    QVERIFY(simulator.Stop());
}
