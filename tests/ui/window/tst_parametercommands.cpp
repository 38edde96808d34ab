/*
 * Drives the main window's parameter save and load commands with every dialog replaced by hooks
 * set in init: message and error boxes are recorded in shown, file dialogs answer with chosenFile,
 * and the review answers with answerWrite. ReadAll marks every parameter point as read, which
 * saving needs. Waiting lists the points left with a write request, which is how a test sees a
 * load's effect on the controller. One test links a scripted peer to a COM number to check that a
 * save while connected reads the controller again before the file dialog opens.
 */
#include "tst_parametercommands.h"

#include "parameterkeys.h"
#include "parameterreview.h"
#include "scriptedpeer.h"
#include "tapdcomport.h"
#include "testsupport.h"
#include "tfiledialogs.h"
#include "tformmain.h"
#include "tglodrikapplication.h"
#include "tmessagebox.h"
#include "tparametercommands.h"
#include "tparameterreviewdialog.h"
#include "tprocessimage.h"
#include "ui_tformmain.h"

#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <memory>

namespace {

constexpr int kCom = 46;

// File-scope state read and written by the hooks installed in init; init resets each value because
// these statics outlive each test function.
QStringList shown; // message and error boxes, in order
// An empty chosenFile makes the file dialog hook report a cancel.
QString chosenFile;
int saveDialogs = 0;
int reviews = 0;
bool answerWrite = true;
std::function<void(const QString&, const QString&)> previousErrorBox;

// Every parameter point as if read from the controller, at `value`.
void ReadAll(TFormMain& form, int value) {
    // Saving refuses points never read, as saveRefusesValuesNeverRead shows, so tests that save
    // call this first.
    for (const ParameterKey& key : ParameterKeys())
        ParameterPoint(form.Image(), key).UpdateWithNoEvent(value);
}

// Titles of points with a pending WriteRequest, in the order Image().Points() yields them, so an
// expected list must follow that order.
QStringList Waiting(const TFormMain& form) {
    QStringList waiting;
    for (const TZuIO* point : form.Image().Points())
        if (point->WriteRequest)
            waiting << point->Title();
    return waiting;
}

} // namespace

void TestParameterCommands::init() {
    shown.clear();
    chosenFile.clear();
    saveDialogs = 0;
    reviews = 0;
    answerWrite = true;
    // Every message box is recorded and answered true.
    TMessageBox::Override = [](TMessageBox::TKind, const QString& text, bool) {
        shown << text;
        return true;
    };
    // Counts only save dialogs; the returned bool tells the command whether a file was chosen.
    TFileDialog::ExecuteOverride = [](TFileDialog& dialog) {
        saveDialogs += dialog.Kind() == TFileDialog::TKind::Save;
        dialog.FileName = chosenFile;
        return !chosenFile.isEmpty();
    };
    TParameterReviewDialog::ConfirmOverride = [](const QList<TParameterRow>&) {
        ++reviews;
        return answerWrite;
    };
    previousErrorBox = TGlodrikApplication::ErrorBox;
    // Prefixed so a test can tell error boxes from message boxes in the same list.
    TGlodrikApplication::ErrorBox = [](const QString&, const QString& text) {
        shown << QStringLiteral("error box: ") + text;
    };
}

// Clears every hook so later tests, and the real dialog in saveDialogAddsTheExtension, are not
// affected; the error box gets back the function init saved.
void TestParameterCommands::cleanup() {
    TMessageBox::Override = nullptr;
    TFileDialog::ExecuteOverride = nullptr;
    TParameterReviewDialog::ConfirmOverride = nullptr;
    TGlodrikApplication::ErrorBox = previousErrorBox;
}

void TestParameterCommands::saveRefusesValuesNeverRead() {
    TFormMain form;
    QTemporaryDir folder;
    chosenFile = folder.filePath(QStringLiteral("reserv.Txt"));
    // With nothing read, the save stops at one message naming Anslut before any file dialog, so no
    // file is written.
    form.Form().SparaParametrar1->trigger();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().contains(QStringLiteral("Anslut")), qPrintable(shown.first()));
    QCOMPARE(saveDialogs, 0);
    QVERIFY(!QFile::exists(chosenFile));
}

void TestParameterCommands::loadsParameterFile() {
    LocaleScope swedish(SwedishLocale());
    TFormMain form;
    TZuIO* maxTid = form.Image().Point(QStringLiteral("EEMaxtid"));
    TZuIO* t1 = form.Image().Point(QStringLiteral("T1"));
    TZuIO* larmMask = form.Image().Point(QStringLiteral("LarmMask"));
    maxTid->UpdateWithNoEvent(200);
    QTemporaryDir folder;
    chosenFile = folder.filePath(QStringLiteral("param.Txt"));
    // The file has a T1 under another section, a lowercase key with spaces and a decimal comma, a
    // maxtid equal to the value already held, and LarmMask twice; the checks below show that the
    // first LarmMask, 0x1F = 31, wins over the later 7.
    WriteFile(chosenFile, "[Annat]\r\nT1=1\r\n[PARAMETRAR]\r\n t1 = 0,5 \r\nmaxtid=200\r\n"
                          "LarmMask=0x1F\r\nLarmMask=7\r\n");

    form.Form().LaddaParametrar1->trigger();

    QCOMPARE(shown, QStringList());
    QCOMPARE(t1->Value(), 7);
    QCOMPARE(larmMask->Value(), 31);
    QCOMPARE(maxTid->Value(), 200);
    // Changed points wait for the link; an unchanged one sends nothing.
    QVERIFY(t1->WriteRequest);
    QVERIFY(larmMask->WriteRequest);
    QVERIFY(!maxTid->WriteRequest);
    // The program file's dialog keeps its own filter.
    QCOMPARE(form.OpenDialog1->Filter, QStringLiteral("Hexfiles (*.Hex)|*.Hex"));
}

void TestParameterCommands::missingParameterFileIsAnnounced() {
    TFormMain form;
    QTemporaryDir folder;
    chosenFile = folder.filePath(QStringLiteral("ny.Txt"));
    form.Form().LaddaParametrar1->trigger();
    // A path that does not exist gives one message, Skapar followed by the path; the load neither
    // creates the file nor queues any point.
    QCOMPARE(shown, QStringList{QStringLiteral("Skapar ") + chosenFile});
    QVERIFY(!QFileInfo::exists(chosenFile));
    for (const TZuIO* point : form.Image().Points())
        QVERIFY(!point->WriteRequest);
}

// Saved from one window, loaded into another that holds other values: the
// review is shown, and "Skriv till styrningen" queues exactly the points
// that differ but the operating-time counter, which has run on since the
// save; "Avbryt" queues none.
void TestParameterCommands::savedFileLoadsIntoOtherValues() {
    LocaleScope swedish(SwedishLocale());
    QTemporaryDir folder;
    chosenFile = folder.filePath(QStringLiteral("reserv.Txt"));
    TFormMain source;
    // Every point is at 300 in the source, so the saved file holds 300 for each.
    ReadAll(source, 300);
    source.Form().SparaParametrar1->trigger();
    QCOMPARE(shown, QStringList());
    QCOMPARE(saveDialogs, 1);
    QVERIFY(FileBytes(chosenFile).startsWith(";Glodrik parameterfil\r\n"));

    // A fresh target for each answer, so the Avbryt round leaves nothing queued for the write
    // round. The target differs from the file in T3 (400), EEMaxtid (20) and EEDriftTid (900).
    for (const bool write : {false, true}) {
        answerWrite = write;
        TFormMain target;
        ReadAll(target, 300);
        TZuIO* t3 = target.Image().Point(QStringLiteral("T3"));
        TZuIO* maxTid = target.Image().Point(QStringLiteral("EEMaxtid"));
        TZuIO* driftTid = target.Image().Point(QStringLiteral("EEDriftTid"));
        t3->UpdateWithNoEvent(400);
        maxTid->UpdateWithNoEvent(20);
        driftTid->UpdateWithNoEvent(900);
        reviews = 0;
        target.Form().LaddaParametrar1->trigger();
        QCOMPARE(reviews, 1);
        // Writing queues T3 and EEMaxtid and sets both to 300; EEDriftTid keeps 900 either way,
        // and Avbryt leaves all three as they were.
        const QStringList queued = write ? QStringList{"T3", "EEMaxtid"} : QStringList();
        QCOMPARE(Waiting(target), queued);
        QCOMPARE(t3->Value(), write ? 300 : 400);
        QCOMPARE(maxTid->Value(), write ? 300 : 20);
        QCOMPARE(driftTid->Value(), 900);
    }
}

void TestParameterCommands::saveReadsAfreshWhileConnected() {
    LocaleScope swedish(SwedishLocale());
    ComLinkFolderScope links;
    ScriptedPeer peer;
    std::map<char, int> held; // what the controller holds; 1 until set here
    // Each reply echoes the code from frame[2] with its held value in uppercase hex: held['M'] =
    // 915 gives a space, M, 393 and a carriage return, and any other code gets 1.
    peer.Reply = [&held](const QByteArray& frame) {
        const auto value = held.find(frame[2]);
        const int v = value == held.end() ? 1 : value->second;
        return QByteArray(" ") + frame[2] + QByteArray::number(v, 16).toUpper() + '\r';
    };
    links.Link(kCom, peer.SlavePath());
    TFormMain form;
    form.ComPort1->SetComNumber(kCom);
    QTest::mouseClick(form.Form().ButtonStart, Qt::LeftButton);
    // Waits until polling is well under way before changing what the controller holds.
    QTRY_VERIFY_WITH_TIMEOUT(peer.frames.size() > 44, 10000);
    held['M'] = 915; // T1 changed at the controller since it was read
    QTemporaryDir folder;
    chosenFile = folder.filePath(QStringLiteral("nu.Txt"));
    QStringList progress;
    QObject::connect(form.statusBar(), &QStatusBar::messageChanged,
                     [&progress](const QString& text) { progress << text; });
    form.Form().SparaParametrar1->trigger();
    // The save begins by reading again, so right after the trigger it is still reading, and the
    // file dialog comes only once that read is done.
    QVERIFY(form.ParameterCommands().Reading());
    QTRY_COMPARE_WITH_TIMEOUT(saveDialogs, 1, 10000);
    // The file must hold T1 as derived from the 915 now held for M, not from the value read at
    // connect.
    QVERIFY(FileBytes(chosenFile).contains("\r\nT1 = 59,96544\r\n"));
    QVERIFY(FileBytes(chosenFile).contains(QByteArray(";Port:COM") + QByteArray::number(kCom)));
    QVERIFY(!progress.filter(QString::fromUtf8("Läser parametrarna från styrningen: ")).isEmpty());
    QCOMPARE(shown, QStringList());
    // Disconnects and waits for the port to close before the peer and the link scope are
    // destroyed.
    QTest::mouseClick(form.Form().ButtonStart, Qt::LeftButton);
    QTRY_VERIFY(!form.ComPort1->Open());
}

// The real save dialog: a name typed without an extension gets ".Txt".
void TestParameterCommands::saveDialogAddsTheExtension() {
    // Clears the hook so the real QFileDialog runs; OnModal answers it by typing a bare name and
    // accepting.
    TFileDialog::ExecuteOverride = nullptr;
    TFormMain form;
    ReadAll(form, 5);
    QTemporaryDir folder;
    TFileDialog& dialog = *form.ParameterCommands().SaveDialog;
    dialog.FileName = folder.filePath(QStringLiteral("x"));
    QObject polls;
    QStringList filters;
    OnModal<QFileDialog>(
        [&](QFileDialog* files) {
            filters = files->nameFilters();
            files->setDirectory(folder.path());
            files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                ->setText(QStringLiteral("reserv"));
            QMetaObject::invokeMethod(files, "accept");
        },
        &polls);
    form.ParameterCommands().Save();
    QTRY_COMPARE(filters, QStringList{"Parameterfil (*.Txt)"});
    // The typed reserv comes back as reserv.Txt in the folder that was set, and the file is
    // written there.
    QTRY_COMPARE(dialog.FileName, folder.filePath(QStringLiteral("reserv.Txt")));
    QVERIFY(QFile::exists(dialog.FileName));
}

void TestParameterCommands::fileThatChangesNothingSaysSo() {
    LocaleScope swedish(SwedishLocale());
    TFormMain form;
    ReadAll(form, 77);
    QTemporaryDir folder;
    chosenFile = folder.filePath(QStringLiteral("samma.Txt"));
    // Saving and then loading the same values opens no review, gives one message saying the file
    // changes nothing, and queues no point.
    form.Form().SparaParametrar1->trigger();
    form.Form().LaddaParametrar1->trigger();
    QCOMPARE(reviews, 0);
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().contains(QString::fromUtf8("ändrar ingen")), qPrintable(shown.first()));
    QCOMPARE(Waiting(form), QStringList());
}
