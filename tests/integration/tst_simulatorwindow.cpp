#include "tst_simulatorwindow.h"

#include "kolvosim.h"
#include "tapdcomport.h"
#include "tcomselectform.h"
#include "testpty.h"
#include "testsupport.h"
#include "tfiledialogs.h"
#include "tformmain.h"
#include "tlinkconnection.h"
#include "tparameterreviewdialog.h"
#include "tprocessimage.h"
#include "ui_tformmain.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kCom = 47;
const QByteArray kAllCodes = "CADeZGHIJMNQOP65STR9XLBEFYKU123478abcdVfghij";
const QByteArray kScanned = "CADeZ6LFY7afj";
const QByteArray kScannedLive = "CADeZGHIJ6XLBFY7afj";

// The requests the simulator received, from its transcript: "R" or "W" and the code.
QList<QByteArray> Requests(const QString& transcript) {
    QFile file(transcript);
    QList<QByteArray> requests;
    if (!file.open(QIODevice::ReadOnly))
        return requests;
    static const QRegularExpression rx(QStringLiteral(" RX \"\\s*([RW])(.)"));
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QRegularExpressionMatch match = rx.match(QString::fromLatin1(line));
        if (match.hasMatch())
            requests << (match.captured(1) + match.captured(2)).toLatin1();
    }
    return requests;
}

QByteArray Codes(const QList<QByteArray>& requests, qsizetype from, qsizetype count) {
    QByteArray codes;
    for (qsizetype i = from; i < from + count && i < requests.size(); ++i)
        codes += requests[i][1];
    return codes;
}

// kolvo-sim on kCom with a transcript.
QStringList WithTranscript(const QString& transcript) {
    return {QStringLiteral("--transcript"), transcript};
}

} // namespace

void TestSimulatorWindow::connectPollWriteAndDisconnect() {
    ComLinkFolderScope links;
    QTemporaryDir dir;
    const QString transcript = dir.filePath(QStringLiteral("transcript.txt"));
    TKolvoSim simulator;
    QVERIFY(simulator.Start(kCom, WithTranscript(transcript)));

    TFormMain form;
    // "Anslut" asks for the port: choose the simulator's.
    OnModal<TComSelectForm>(
        [](TComSelectForm* prompt) {
            prompt->PortsComboBox()->setCurrentIndex(prompt->PortsComboBox()->findData(kCom));
            prompt->findChild<QPushButton*>(QStringLiteral("OkBtn"))->click();
        },
        &form);
    QTest::mouseClick(form.Form().ButtonStart, Qt::LeftButton);
    QCOMPARE(form.ComPort1->ComNumber(), quint16(kCom));
    QVERIFY(form.Form().LedConnected->GetOn());

    // Every point once in table order, then the scanned points in a cycle.
    QTRY_VERIFY_WITH_TIMEOUT(Requests(transcript).size() >= 44 + 2 * 13, 10000);
    QList<QByteArray> requests = Requests(transcript);
    QCOMPARE(Codes(requests, 0, 44), kAllCodes);
    QCOMPARE(Codes(requests, 44, 26), kScanned + kScanned);
    QTRY_VERIFY(form.Form().EditVersion->text() != QStringLiteral("..."));

    // A new set point reaches the simulator, which holds it from then on.
    QLineEdit* setPoint = form.Form().EditTempSetpoint;
    setPoint->selectAll();
    QTest::keyClicks(setPoint, QStringLiteral("700"));
    QTest::keyClick(setPoint, Qt::Key_Return);
    QTRY_VERIFY(Requests(transcript).contains("WU"));
    QTRY_VERIFY(!form.Image().PointOfCode('U')->WriteRequest);
    QTest::mouseClick(form.Form().ButtonUpdateAll, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!form.Image().PointOfCode('U')->UpdateRequest, 5000);
    QCOMPARE(setPoint->text(), QStringLiteral("700"));

    // The six live points join the cycle.
    QTest::mouseClick(form.Form().CheckBoxStateLive, Qt::LeftButton);
    const qsizetype from = Requests(transcript).size() + kScannedLive.size();
    QTRY_VERIFY_WITH_TIMEOUT(Requests(transcript).size() >= from + 2 * kScannedLive.size(), 10000);
    requests = Requests(transcript);
    const QByteArray cycle = Codes(requests, from, 2 * kScannedLive.size());
    QVERIFY2((kScannedLive + kScannedLive).contains(cycle.left(kScannedLive.size())),
             cycle.constData());

    // "Anslut" again: the link goes off and its port closes.
    QTest::mouseClick(form.Form().ButtonStart, Qt::LeftButton);
    QVERIFY(!form.Form().LedConnected->GetOn());
    QTRY_VERIFY(!form.ComPort1->Open());
    QTRY_VERIFY(!form.ComThread());

    QVERIFY(simulator.Stop());
}

// The backup before a program update and the restore after it: saved from
// the simulator, two values changed, the file loaded and accepted in the
// review: exactly those two are written back.
void TestSimulatorWindow::parametersSavedAndRestored() {
    LocaleScope swedish(SwedishLocale());
    ComLinkFolderScope links;
    QTemporaryDir dir;
    const QString transcript = dir.filePath(QStringLiteral("transcript.txt"));
    TKolvoSim simulator;
    QVERIFY(simulator.Start(kCom, WithTranscript(transcript)));
    TFormMain form;
    form.ComPort1->SetComNumber(kCom);
    QTest::mouseClick(form.Form().ButtonStart, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(Requests(transcript).size() >= 44, 10000);

    const QString backup = dir.filePath(QStringLiteral("reserv.Txt"));
    TFileDialog::ExecuteOverride = [&backup](TFileDialog& dialog) {
        dialog.FileName = backup;
        return true;
    };
    form.Form().SparaParametrar1->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(backup), 10000);

    const auto type = [](QLineEdit* edit, const QString& text) {
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    };
    const QString maxTid = form.Form().EditMaxTid->text();
    const QString t3 = form.Form().Edit10->text();
    type(form.Form().EditMaxTid, QStringLiteral("77"));
    type(form.Form().Edit10, QStringLiteral("12"));
    QTRY_VERIFY(!form.Image().PointOfCode('i')->WriteRequest &&
                !form.Image().PointOfCode('O')->WriteRequest);
    const qsizetype before = Requests(transcript).size();

    QList<TParameterRow> reviewed;
    TParameterReviewDialog::ConfirmOverride = [&reviewed](const QList<TParameterRow>& rows) {
        reviewed = rows;
        return true;
    };
    form.Form().LaddaParametrar1->trigger();
    TFileDialog::ExecuteOverride = nullptr;
    TParameterReviewDialog::ConfirmOverride = nullptr;
    QStringList changing;
    for (const TParameterRow& row : reviewed)
        if (row.State == TParameterRow::TState::Changes)
            changing << QLatin1String(row.Key->Key);
    QCOMPARE(changing, (QStringList{"T3", "MaxTid"}));
    QTRY_VERIFY(!form.Image().PointOfCode('i')->WriteRequest &&
                !form.Image().PointOfCode('O')->WriteRequest);
    QList<QByteArray> writes;
    for (const QByteArray& request : Requests(transcript).mid(before))
        if (request[0] == 'W')
            writes << request;
    // The scheduler's cursor decides which of the two goes first.
    std::sort(writes.begin(), writes.end());
    QCOMPARE(writes, (QList<QByteArray>{"WO", "Wi"}));
    QCOMPARE(form.Form().EditMaxTid->text(), maxTid);
    QCOMPARE(form.Form().Edit10->text(), t3);

    QTest::mouseClick(form.Form().ButtonStart, Qt::LeftButton);
    QTRY_VERIFY(!form.ComPort1->Open());
    QVERIFY(simulator.Stop());
}
