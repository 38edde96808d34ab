#include "tst_measuredlink.h"

#include "measuredtick.h"
#include "standingdialogs.h"
#include "tchart.h"
#include "tglodrikapplication.h"
#include "tledlamp.h"
#include "tlinkconnection.h"
#include "tlivelogs.h"
#include "tlogcommands.h"
#include "tlogjournal.h"
#include "tprocessimage.h"
#include "tsilencewatch.h"
#include "tstalevalues.h"
#include "ttransaction.h"
#include "tzubit.h"
#include "windowcontroller.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

constexpr int kCom = 46;

std::unique_ptr<ComLinkFolderScope> links;
std::function<void(const QString&, const QString&)> previousErrorBox;
QStringList errorsShown;

// The frames the controller received during `ms` of the event loop.
qsizetype FramesDuring(const KeepingController& controller, int ms) {
    const qsizetype before = controller.peer.frames.size();
    QTest::qWait(ms);
    return controller.peer.frames.size() - before;
}

} // namespace

void TestMeasuredLink::init() {
    links = std::make_unique<ComLinkFolderScope>();
    errorsShown.clear();
    previousErrorBox = TGlodrikApplication::ErrorBox;
    TGlodrikApplication::ErrorBox = [](const QString&, const QString& text) {
        errorsShown << text;
    };
}

void TestMeasuredLink::cleanup() {
    TGlodrikApplication::ErrorBox = previousErrorBox;
    TFileDialog::ExecuteOverride = nullptr;
    links.reset();
}

// Each kind of dialog stands over the window while the frames go on; closed
// without an answer, it leaves everything as it was.
void TestMeasuredLink::dialogsKeepTheLinkPolling_data() {
    QTest::addColumn<int>("kind");
    for (const TDialogKind kind : kDialogKinds)
        QTest::newRow(DialogKindName(kind)) << int(kind);
}

void TestMeasuredLink::dialogsKeepTheLinkPolling() {
    QFETCH(int, kind);
    QTemporaryDir folder;
    KeepingController controller;
    TFormMain form;
    ConnectShown(form, controller, *links, kCom);
    if (TDialogKind(kind) == TDialogKind::ErrorBox)
        TGlodrikApplication::ErrorBox = previousErrorBox; // the real box
    // Windows of a second: on a loaded machine (the suite runs two tests at
    // a time) shorter ones count too few frames to compare.
    const qsizetype without = FramesDuring(controller, 1000);
    QVERIFY(without > 20);

    // From within the event loop, as a click is handled.
    QTimer::singleShot(0, &form, [&] { OpenDialogOfKind(form, TDialogKind(kind), folder.path()); });
    QTRY_VERIFY(StandingDialog());
    QPointer<QDialog> dialog = StandingDialog();
    const qsizetype with = FramesDuring(controller, 1000);
    QVERIFY2(
        with > without / 2,
        qPrintable(QStringLiteral("%1 frames with the dialog, %2 without").arg(with).arg(without)));
    QVERIFY(dialog && dialog->isVisible());
    QVERIFY(form.Form().LedConnected->GetOn());

    dialog->reject();
    QTRY_VERIFY(dialog.isNull() || !dialog->isVisible());
    QVERIFY(FramesDuring(controller, 200) > 0);
    QCOMPARE(controller.Writes(), QList<QByteArray>()); // the review wrote nothing
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
             TDialogKind(kind) == TDialogKind::Review ? QStringList{"andrad.Txt"} : QStringList());
    DisconnectShown(form);
}

// Saving over an existing file asks first, in Qt's words, and the link
// polls on while the question stands; Ja saves.
void TestMeasuredLink::replaceQuestionKeepsTheLinkPolling() {
    QTemporaryDir folder;
    const QString existing = folder.filePath(QStringLiteral("gammal.Log"));
    WriteFile(existing, "1;2;3;4\r\n");
    KeepingController controller;
    TFormMain form;
    ConnectShown(form, controller, *links, kCom);
    const qsizetype without = FramesDuring(controller, 1000);
    QTimer::singleShot(0, &form, [&] { form.Form().ButtonSaveTempLoggToFile->click(); });
    QTRY_VERIFY(qobject_cast<QFileDialog*>(StandingDialog()));
    auto* files = qobject_cast<QFileDialog*>(StandingDialog());
    files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(existing);
    QMetaObject::invokeMethod(files, "accept", Qt::QueuedConnection);
    QTRY_VERIFY(qobject_cast<QMessageBox*>(StandingDialog()));
    auto* question = qobject_cast<QMessageBox*>(StandingDialog());
    QVERIFY2(question->text().contains(QStringLiteral("gammal.Log")), qPrintable(question->text()));
    QCOMPARE(question->defaultButton(), question->button(QMessageBox::No));
    QVERIFY(FramesDuring(controller, 1000) > without / 2);
    QCOMPARE(FileBytes(existing), QByteArray("1;2;3;4\r\n"));
    question->button(QMessageBox::Yes)->click();
    QTRY_VERIFY(FileBytes(existing).startsWith("!"));
    QTRY_VERIFY(!StandingDialog());
    DisconnectShown(form);
}

// A dialog closed is gone, whichever way it was closed and from wherever:
// a technician opens hundreds in a day.
void TestMeasuredLink::closedDialogsAreGone() {
    QTemporaryDir folder;
    KeepingController controller;
    TFormMain form;
    ConnectShown(form, controller, *links, kCom);
    const auto objects = [&form] {
        return form.findChildren<QObject*>().size() + QApplication::topLevelWidgets().size();
    };
    // The About box is made once and kept.
    OpenDialogOfKind(form, TDialogKind::About, folder.path());
    QTRY_VERIFY(StandingDialog());
    StandingDialog()->reject();
    QTest::qWait(100);
    const qsizetype before = objects();
    for (int round = 0; round < 3; ++round) {
        for (const TDialogKind kind :
             {TDialogKind::File, TDialogKind::MessageBox, TDialogKind::About, TDialogKind::Print}) {
            // Opened and closed from a handler, as a click is handled, or directly.
            if (round == 1)
                QTimer::singleShot(0, &form, [&] { OpenDialogOfKind(form, kind, folder.path()); });
            else
                OpenDialogOfKind(form, kind, folder.path());
            QTRY_VERIFY(StandingDialog());
            QPointer<QDialog> dialog = StandingDialog();
            if (round == 2)
                QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
            else
                dialog->reject();
            QTRY_VERIFY(!StandingDialog());
        }
    }
    QTRY_COMPARE(objects(), before);
    DisconnectShown(form);
}

// While a command's dialog stands, starting the command again opens no
// second dialog.
void TestMeasuredLink::commandIsNotOpenedTwice() {
    TFormMain form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.ButtonSaveStateLoggToFileClick();
    QTRY_VERIFY(StandingDialog());
    QDialog* first = StandingDialog();
    form.ButtonSaveTempLoggToFileClick(); // the same save dialog
    form.ButtonGetTempLoggFromFileClick();
    form.ButtonGetTempLoggFromFileClick(); // the open dialog: once
    QTest::qWait(50);
    QCOMPARE(form.findChildren<QFileDialog*>().size(), 2);
    first->reject();
    QTRY_COMPARE(form.findChildren<QFileDialog*>().size(), 1);
    // Closing the window cancels what still stands; its command does nothing more.
    form.close();
    QTRY_COMPARE(form.findChildren<QFileDialog*>().size(), 0);
}

// A second in which no reply came adds no sample and no journal row; the
// labels are still refreshed. The next reply lets the tick record again.
void TestMeasuredLink::silentSecondsAreNotRecorded() {
    StateFolderScope state;
    KeepingController controller;
    TFormMain form;
    Ui::TFormMain& ui = form.Form();
    ConnectShown(form, controller, *links, kCom);
    form.Timer1->stop(); // the test ticks itself
    ui.CheckBoxLoggaTemp->setChecked(true);
    ui.CheckBoxLoggaState->setChecked(true);
    const TLogSeries* temp = form.Logs().TemperatureSeries().constFirst();
    const TLogSeries* termostat = form.Logs().SequenceSeries().constFirst();
    form.Timer1Timer();
    QCOMPARE(temp->Count(), 1);
    QCOMPARE(termostat->Count(), 1);

    controller.Silent = true;
    QTest::qWait(1300); // any reply under way has come by now
    form.Timer1Timer();
    const qsizetype samples = temp->Count();
    const QByteArray journal = FileBytes(form.TempLog().Journal().Path());
    QTest::qWait(1100);
    form.Timer1Timer();
    QCOMPARE(temp->Count(), samples);
    QCOMPARE(termostat->Count(), samples);
    QCOMPARE(FileBytes(form.TempLog().Journal().Path()), journal);
    QCOMPARE(ui.LabelFreq->text(), QStringLiteral("0 Hz"));

    controller.Silent = false;
    const quint64 replies = form.Link().Transaction().Replies;
    QTRY_VERIFY_WITH_TIMEOUT(form.Link().Transaction().Replies > replies, 3000);
    form.Timer1Timer();
    QCOMPARE(temp->Count(), samples + 1);
    QCOMPARE(termostat->Count(), samples + 1);

    // The replies before a disconnect measure nothing of the next connection.
    QTest::qWait(300);
    controller.Silent = true;
    QTest::qWait(1300); // any reply under way has come by now
    DisconnectShown(form);
    QTest::mouseClick(ui.ButtonStart, Qt::LeftButton);
    QVERIFY(ui.LedConnected->GetOn());
    form.Timer1->stop();
    QTest::qWait(300);
    form.Timer1Timer();
    QCOMPARE(temp->Count(), samples + 1);
    DisconnectShown(form);
}

// "Puls" shows 0,86; during the edit the controller's value becomes 2,1.
// Typing 0,86 back is the user's value and is written.
void TestMeasuredLink::typedBackValueIsWritten() {
    LocaleScope swedish(SwedishLocale());
    KeepingController controller;
    controller.registers['6'] = 13; // 0,86
    TFormMain form;
    ConnectShown(form, controller, *links, kCom);
    QLineEdit* puls = form.Form().Edit12;
    QTRY_COMPARE(puls->text(), QStringLiteral("0,86"));
    FocusOn(puls);
    puls->selectAll();
    QTest::keyClicks(puls, QStringLiteral("5"));
    controller.registers['6'] = 32; // 2,1
    QTRY_COMPARE(form.Image().PointOfCode('6')->Value(), 32);
    QCOMPARE(puls->text(), QStringLiteral("5"));
    puls->selectAll();
    QTest::keyClicks(puls, QStringLiteral("0,86"));
    QTest::keyClick(puls, Qt::Key_Return);
    QTRY_COMPARE(controller.Writes(), QList<QByteArray>{" W6000D\r"});
    QTRY_COMPARE(puls->text(), QStringLiteral("0,86"));
    DisconnectShown(form);
}

// Escape in a box: the text from before the edit comes back, and nothing is
// written, also when the focus leaves afterwards.
void TestMeasuredLink::escapeWritesNothing() {
    LocaleScope swedish(SwedishLocale());
    KeepingController controller;
    TFormMain form;
    ConnectShown(form, controller, *links, kCom);
    QLineEdit* setpoint = form.Form().EditTempSetpoint;
    QTRY_COMPARE(setpoint->text(), QStringLiteral("1"));
    FocusOn(setpoint);
    setpoint->selectAll();
    QTest::keyClicks(setpoint, QStringLiteral("850"));
    QTest::keyClick(setpoint, Qt::Key_Escape);
    QCOMPARE(setpoint->text(), QStringLiteral("1"));
    FocusOn(form.Form().EditTemperatur);
    QVERIFY(FramesDuring(controller, 300) > 10);
    QCOMPARE(controller.Writes(), QList<QByteArray>());
    QCOMPARE(setpoint->text(), QStringLiteral("1"));
    DisconnectShown(form);
}

// After "Anslut" off, a pulled line, or during a silence, every box and lamp
// read before shows that its value is the last one read, and since when,
// until the next reply for its point; the values stay.
void TestMeasuredLink::staleValuesLookSo_data() {
    QTest::addColumn<QString>("cause");
    QTest::newRow("switched off") << "switched off";
    QTest::newRow("line pulled") << "line pulled";
    QTest::newRow("silence") << "silence";
}

void TestMeasuredLink::staleValuesLookSo() {
    QFETCH(QString, cause);
    KeepingController controller;
    controller.registers['C'] = 1; // "FotoCell" on
    TFormMain form;
    form.SilenceWatch().SetLimit(std::chrono::milliseconds(600));
    ConnectShown(form, controller, *links, kCom);
    TZuIO* inputs = form.Image().Point(QStringLiteral("Inputs"));
    QLineEdit* box = form.Form().EditTemperatur;
    TLed* lamp = TLedLamp::LedOf(form.Image().Bit(QStringLiteral("Inputs"), 0)->Led());
    const QString hint = lamp->toolTip();
    const QColor text = box->palette().color(QPalette::Text);
    const QString shown = box->text();
    QVERIFY(!form.StaleValues().Stale(*inputs));
    QVERIFY(!lamp->Dimmed());

    if (cause == QLatin1String("switched off"))
        QTest::mouseClick(form.Form().ButtonStart, Qt::LeftButton);
    else if (cause == QLatin1String("line pulled"))
        controller.peer.Pull();
    else
        controller.Silent = true;

    QTRY_VERIFY_WITH_TIMEOUT(form.StaleValues().Stale(*inputs), 5000);
    static const QRegularExpression tip(QString::fromUtf8("^Senast läst \\d\\d:\\d\\d:\\d\\d$"));
    QVERIFY2(tip.match(box->toolTip()).hasMatch(), qPrintable(box->toolTip()));
    QCOMPARE(box->accessibleDescription(), box->toolTip());
    QVERIFY(box->palette().color(QPalette::Text) != text);
    QCOMPARE(box->text(), shown);
    QVERIFY(lamp->Dimmed());
    QVERIFY(tip.match(lamp->toolTip()).hasMatch());
    QCOMPARE(lamp->accessibleDescription(), QStringLiteral("tänd, ") + lamp->toolTip());
    QVERIFY(lamp->GetOn()); // the state itself stays

    if (cause == QLatin1String("line pulled")) {
        QTRY_COMPARE(errorsShown.size(), 1);
        return;
    }
    // The photo cell goes out meanwhile: the lamp tells its new state.
    controller.registers['C'] = 0;
    if (cause == QLatin1String("switched off"))
        QTest::mouseClick(form.Form().ButtonStart, Qt::LeftButton);
    else
        controller.Silent = false;
    QTRY_VERIFY_WITH_TIMEOUT(!form.StaleValues().Stale(*inputs), 5000);
    QCOMPARE(box->palette().color(QPalette::Text), text);
    QVERIFY(!lamp->Dimmed());
    QCOMPARE(lamp->toolTip(), hint);
    QTRY_VERIFY(!lamp->GetOn());
    QCOMPARE(lamp->accessibleDescription(), QStringLiteral("släckt"));
    QCOMPARE(box->accessibleDescription(), QString());
    DisconnectShown(form);
}
