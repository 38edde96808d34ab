/*
 * Drives the main window's controller-program update command with message boxes, error boxes and
 * file dialogs replaced by hooks set in init. The hooks record every text in shown and answer with
 * answer and chosenFile. The command runs in steps, and each test stops at one of them: the
 * refusal while connected, the question, the instructions, the file choice, reading the file, and
 * the TDownLoadForm. OnModal closes a real download form or message box as it appears. The last
 * test checks through a scripted peer that an accepted update makes the next connect read every
 * point again.
 */
#include "tst_updatecommand.h"

#include "scriptedpeer.h"
#include "tapdcomport.h"
#include "tdownloadform.h"
#include "testsupport.h"
#include "tfiledialogs.h"
#include "tformmain.h"
#include "tglodrikapplication.h"
#include "tmessagebox.h"
#include "ui_tdownloadform.h"
#include "ui_tformmain.h"

#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Texts are kept in the order shown, so an expected list also checks the order of the steps.
QStringList shown; // every message box, error boxes included
bool answer = true;
// FileName of each file dialog as it was when opened, one entry per opening; an empty chosenFile
// makes the dialog report a cancel.
QStringList fileNamesAtOpen;
QString chosenFile;
std::function<void(const QString&, const QString&)> previousErrorBox;

const QString kRefusal =
    QString::fromUtf8("Du måste stäng av anslutning till styrningen innan uppdatering kan ske.");
const QString kQuestion =
    QString::fromUtf8("Är du säker på att du vill uppdatera programvaran i Styrningen ?");
const QString kInstructions = QString::fromUtf8(
    "1. Slå av strömmen till Styrningen.\n\r2. Kortslut JP3 och Slå till strömmen\n\r3. Ta bort "
    "kortslutningen på JP3");

} // namespace

void TestUpdateCommand::init() {
    shown.clear();
    fileNamesAtOpen.clear();
    answer = true;
    chosenFile.clear();
    // Every box answers with answer, so setting it false answers No to the update question.
    TMessageBox::Override = [](TMessageBox::TKind, const QString& text, bool) {
        shown << text;
        return answer;
    };
    TFileDialog::ExecuteOverride = [](TFileDialog& dialog) {
        fileNamesAtOpen << dialog.FileName;
        dialog.FileName = chosenFile;
        return !chosenFile.isEmpty();
    };
    previousErrorBox = TGlodrikApplication::ErrorBox;
    // Prefixed so error boxes can be told from message boxes in shown.
    TGlodrikApplication::ErrorBox = [](const QString&, const QString& text) {
        shown << QStringLiteral("error box: ") + text;
    };
}

void TestUpdateCommand::cleanup() {
    TMessageBox::Override = nullptr;
    TFileDialog::ExecuteOverride = nullptr;
    TGlodrikApplication::ErrorBox = previousErrorBox;
}

void TestUpdateCommand::refusedWhileConnected() {
    ComLinkFolderScope links;
    ScriptedPeer peer;
    // COM 48 leads to the peer's pseudo-terminal, so ButtonStartClick really connects and
    // ComThread becomes non-null.
    links.Link(48, peer.SlavePath());
    TFormMain form;
    form.ComPort1->SetComNumber(48);
    form.ButtonStartClick();
    QVERIFY(form.ComThread());
    form.Form().UppdateraStyrprogram1->trigger();
    // Only the refusal is shown, and no file dialog opens while the link is up.
    QCOMPARE(shown, QStringList{kRefusal});
    QVERIFY(fileNamesAtOpen.isEmpty());
    // Disconnects and waits for the thread to end before the peer is destroyed.
    form.ButtonStartClick();
    QTRY_VERIFY(!form.ComThread());
}

void TestUpdateCommand::answeredNoStopsAtOnce() {
    TFormMain form;
    answer = false;
    form.Form().UppdateraStyrprogram1->trigger();
    QCOMPARE(shown, QStringList{kQuestion});
    QVERIFY(fileNamesAtOpen.isEmpty());
}

void TestUpdateCommand::cancelledFileChoiceCreatesNoDialog() {
    TFormMain form;
    // A name left from an earlier choice; the check below shows that the dialog still opens with
    // an empty name.
    form.OpenDialog1->FileName = QStringLiteral("/earlier/choice.hex");
    form.Form().UppdateraStyrprogram1->trigger();
    QCOMPARE(shown, (QStringList{kQuestion, kInstructions}));
    QCOMPARE(fileNamesAtOpen, QStringList{QString()}); // opened with an empty name
    QVERIFY(!form.findChild<TDownLoadForm*>());
}

void TestUpdateCommand::unreadableFileIsShownAndNoDialog() {
    TFormMain form;
    chosenFile = QStringLiteral("/no/such/ny.hex");
    form.Form().UppdateraStyrprogram1->trigger();
    // The question, the instructions, then an error box that begins with the path.
    QCOMPARE(shown.size(), 3);
    QVERIFY2(shown.last().startsWith(QStringLiteral("error box: /no/such/ny.hex")),
             qPrintable(shown.last()));
    QVERIFY(!form.findChild<TDownLoadForm*>());
}

// The application's own error box shows the file name as it stands, never
// read as markup.
void TestUpdateCommand::errorBoxShowsFileNamePlain() {
    // Uses the real error box, whose label text OnModal reads as it is displayed; the <b> in the
    // name must show literally.
    TGlodrikApplication::ErrorBox = previousErrorBox;
    TFormMain form;
    chosenFile = QStringLiteral("/no/such/<b>ny.hex");
    QString text;
    OnModal<QMessageBox>([&](QMessageBox* box) {
        text = ShownAs(box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")));
        box->accept();
    });
    form.Form().UppdateraStyrprogram1->trigger();
    QTRY_VERIFY2(text.startsWith(chosenFile + u':'), qPrintable(text));
    QVERIFY(!form.findChild<TDownLoadForm*>());
}

void TestUpdateCommand::dialogGetsFilePortAndLimit() {
    QTemporaryDir dir;
    chosenFile = dir.filePath(QStringLiteral("ny.hex"));
    WriteFile(chosenFile, ":00000001FF\r\n"); // the end record alone

    TFormMain form;
    form.ComPort1->SetComNumber(7);
    QString caption, name;
    int limit = 0;
    quint16 comNumber = 0;
    qint32 baud = 0;
    bool portOpen = true, avbrytEnabled = true;
    OnModal<TDownLoadForm>([&](TDownLoadForm* dialog) {
        caption = dialog->windowTitle();
        name = dialog->Form().LabelFileName->text();
        limit = dialog->FAddressLimit;
        comNumber = dialog->ApdComPort1->ComNumber();
        baud = dialog->ApdComPort1->Baud();
        portOpen = dialog->ApdComPort1->Open();
        avbrytEnabled = dialog->Form().ButtonAvbryt->isEnabled();
        dialog->Form().ButtonClose->click(); // closes without sending anything
    });
    form.Form().UppdateraStyrprogram1->trigger();
    QCOMPARE(caption, QStringLiteral("DownLoad ") + chosenFile);
    QCOMPARE(name, chosenFile);
    // The form arrives with the chosen file, the window's COM number, 16384 as FAddressLimit and
    // 19200 baud, with its port not yet open and Avbryt disabled.
    QCOMPARE(limit, 16384);
    QCOMPARE(comNumber, quint16(7));
    QCOMPARE(baud, 19200);
    QVERIFY(!portOpen);
    QVERIFY(!avbrytEnabled);
    QTRY_VERIFY(!form.findChild<TDownLoadForm*>()); // freed after closing

    // The next run opens the file dialog with an empty name again.
    chosenFile.clear();
    form.Form().UppdateraStyrprogram1->trigger();
    // Both openings got an empty name, although the first run chose a file.
    QCOMPARE(fileNamesAtOpen, (QStringList{QString(), QString()}));
}

// After an update the controller may start from the new program's
// parameters: the next "Anslut" reads every point again, not only the
// scan, so that a parameter file loaded then (the backup taken before the
// update) is compared with what the controller holds now. Answering No to
// the update changes nothing.
void TestUpdateCommand::pointsAreReadAgainAfterAnUpdate_data() {
    QTest::addColumn<bool>("updated");
    QTest::newRow("after an update") << true;
    QTest::newRow("update answered No") << false;
}

void TestUpdateCommand::pointsAreReadAgainAfterAnUpdate() {
    QFETCH(bool, updated);
    QTemporaryDir dir;
    chosenFile = dir.filePath(QStringLiteral("ny.hex"));
    WriteFile(chosenFile, ":00000001FF\r\n"); // the end record alone
    ComLinkFolderScope links;
    ScriptedPeer peer;
    links.Link(48, peer.SlavePath());
    TFormMain form;
    form.ComPort1->SetComNumber(48);
    // The command codes sent so far, one per frame, taken from byte 2 of each frame.
    const auto read = [&peer] {
        QByteArray codes;
        for (const QByteArray& frame : peer.Frames())
            codes += frame[2];
        return codes;
    };
    form.ButtonStartClick();
    QTRY_VERIFY_WITH_TIMEOUT(read().contains('i'), 10000); // EEMaxtid, read once at start
    form.ButtonStartClick();
    QTRY_VERIFY(!form.ComThread());

    // With true, the download form opens and OnModal closes it at once; with false, the command
    // stops at the question.
    answer = updated;
    QObject polls;
    OnModal<TDownLoadForm>([](TDownLoadForm* dialog) { dialog->Form().ButtonClose->click(); },
                           &polls);
    form.Form().UppdateraStyrprogram1->trigger();
    QTRY_VERIFY(!form.findChild<TDownLoadForm*>());

    // Cleared so that the checks below count only frames of the second connection.
    peer.frames.clear();
    form.ButtonStartClick();
    QTRY_VERIFY_WITH_TIMEOUT(peer.frames.size() >= 60, 10000);
    // 'i' is sent again only when the update went ahead.
    QCOMPARE(read().contains('i'), updated);
    form.ButtonStartClick();
    QTRY_VERIFY(!form.ComPort1->Open());
}
