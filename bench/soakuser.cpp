/*
 * A scripted user that drives the main window through Qt key and mouse events. The constructor
 * collects the editable numeric boxes and clickable lamps once. After Start, each single-shot
 * timeout runs Act: it picks a weighted action, performs it, records it in FRecord, and arms the
 * next pause. The Dialog action pauses that chain until FDialogTimer closes the dialog. AllowLink
 * gates reconnects and dialogs, and Stop ends the chain.
 */
#include "soakuser.h"

#include "soakrecord.h"
#include "standingdialogs.h"
#include "tformmain.h"
#include "tled.h"
#include "tledlamp.h"
#include "tlineeditbox.h"
#include "tlinkconnection.h"
#include "tmessagebox.h"
#include "tprocessimage.h"
#include "ttransaction.h"
#include "ui_tformmain.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <utility>

namespace {

// Relative weights of the actions.
enum class TAction { Edit, EditByFocus, Invalid, Lamp, UpdateAll, Live, Older, Reconnect, Dialog };
// ChooseAction returns an index into this array, so its order is the action order. The weights sum
// to 106, so Lamp is picked with chance 36/106, about 34%.
constexpr struct {
    TAction Action;
    double Weight;
} kActions[] = {
    {TAction::Edit, 34}, {TAction::EditByFocus, 6}, {TAction::Invalid, 3},
    {TAction::Lamp, 36}, {TAction::UpdateAll, 6},   {TAction::Live, 5},
    {TAction::Older, 4}, {TAction::Reconnect, 6},   {TAction::Dialog, 6},
};

// Each opened dialog stands for a time drawn uniformly from 200 to 1500 ms inclusive.
constexpr int kMinDialogMs = 200;
constexpr int kMaxDialogMs = 1500;
// A dialog that got no reply while the link stayed on counts as WithoutReply only if it stood at
// least this long.
constexpr int kNoReplyCountsFromMs = 500;

// Pause between actions, drawn uniformly from 20 to 300 ms inclusive.
constexpr int kMinPauseMs = 20;
constexpr int kMaxPauseMs = 300;

// Only signed-byte, word and signs-word points whose line edit exists, is enabled and is not
// read-only qualify. This is checked once at construction.
bool IsWritable(const TZuIO& point) {
    const QLineEdit* edit = TLineEditBox::LineEdit(point);
    const bool numeric = point.Type() == IOType::sByte || point.Type() == IOType::sWord ||
                         point.Type() == IOType::SignsWord;
    return numeric && edit && edit->isEnabled() && !edit->isReadOnly();
}

} // namespace

TScriptedUser::TScriptedUser(TFormMain& form, TUserRecord& record, quint32 seed,
                             std::function<int()> currentInstance)
    : FForm(form), FRecord(record), FRandom(seed), FCurrentInstance(std::move(currentInstance)) {
    for (TZuIO* point : form.Image().Points()) {
        if (IsWritable(*point))
            FEditable.append(point);
    }
    // Lamps are the bits that are not read-only and whose LED is a TLedLamp.
    for (TZuBit* bit : form.Image().AllBits()) {
        if (!bit->ReadOnly && TLedLamp::LedOf(bit->Led()))
            FLamps.append(bit);
    }
    // Single-shot, so no action can overlap another: each action arms the next one itself through
    // ScheduleNext.
    FTimer.setSingleShot(true);
    connect(&FTimer, &QTimer::timeout, this, [this] { Act(); });
    FDialogTimer.setSingleShot(true);
    // Closing a dialog resumes the action chain that Act paused while the dialog stood.
    connect(&FDialogTimer, &QTimer::timeout, this, [this] {
        CloseDialog();
        ScheduleNext();
    });
}

void TScriptedUser::Start() {
    FRunning = true;
    ScheduleNext();
}

void TScriptedUser::Stop() {
    FRunning = false;
    // Clearing FLinkAllowed makes any pending ConnectAfter callback do nothing in ConnectNow.
    FLinkAllowed = false;
    FTimer.stop();
    CloseDialog();
}

void TScriptedUser::AllowLink(bool allowed) {
    FLinkAllowed = allowed;
    // The soak's conductor works the window next: no dialog may stand over it.
    if (!allowed && FDialog) {
        // CloseDialog stops FDialogTimer, so its timeout cannot schedule a second chain on top of
        // this one.
        CloseDialog();
        ScheduleNext();
    }
}

// Both bounds are inclusive, so low must not exceed high. Callers that pick from a list return on
// an empty list first.
int TScriptedUser::Between(int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(FRandom);
}

void TScriptedUser::ScheduleNext() {
    // Once stopped, nothing is scheduled and the chain ends.
    if (FRunning)
        FTimer.start(Between(kMinPauseMs, kMaxPauseMs));
}

int TScriptedUser::ChooseAction() {
    std::vector<double> weights;
    for (const auto& entry : kActions)
        weights.push_back(entry.Weight);
    return std::discrete_distribution<int>(weights.begin(), weights.end())(FRandom);
}

void TScriptedUser::Act() {
    Ui::TFormMain& ui = FForm.Form();
    switch (kActions[ChooseAction()].Action) {
    case TAction::Edit:
        EditParameter(false);
        break;
    case TAction::EditByFocus:
        EditParameter(true);
        break;
    case TAction::Invalid:
        TypeInvalidText();
        break;
    case TAction::Lamp:
        ClickLamp();
        break;
    case TAction::UpdateAll:
        Press(*ui.ButtonUpdateAll, QStringLiteral("Uppdatera Skärm"));
        break;
    case TAction::Live:
        // The label reflects the state before the click. A checked box is reported as "off"
        // because the click clears it.
        Press(*ui.CheckBoxStateLive, ui.CheckBoxStateLive->isChecked()
                                         ? QStringLiteral("Visa i realtid off")
                                         : QStringLiteral("Visa i realtid on"));
        break;
    case TAction::Older:
        Press(*ui.CheckBoxOverVer1_7, ui.CheckBoxOverVer1_7->isChecked()
                                          ? QStringLiteral("older version off")
                                          : QStringLiteral("older version on"));
        break;
    case TAction::Reconnect:
        Disconnect();
        break;
    case TAction::Dialog:
        OpenDialog();
        // If no dialog was opened (link not allowed, no worker, or nothing left standing), the
        // chain goes on at once.
        if (FDialog)
            return; // the next action follows once it has closed
        break;
    }
    ScheduleNext();
}

void TScriptedUser::OpenDialog() {
    if (!FLinkAllowed || !FForm.ComThread())
        return;
    const TDialogKind kinds[] = {TDialogKind::File, TDialogKind::MessageBox, TDialogKind::About};
    const TDialogKind kind = kinds[Between(0, 2)];
    // Glodrik's own message box, standing: not answered by the soak's catcher.
    // With the link on, the update command only says that it must be off.
    const auto answers = std::exchange(TMessageBox::Override, nullptr);
    OpenDialogOfKind(FForm, kind, QString());
    TMessageBox::Override = answers;
    // If StandingDialog finds no open dialog, nothing is counted and Act schedules the next
    // action.
    FDialog = StandingDialog();
    if (!FDialog)
        return;
    FRecord.Count(QStringLiteral("dialog: ") + QString::fromLatin1(DialogKindName(kind)));
    ++FDialogs.Opened;
    // The reply count and worker at opening are compared in CloseDialog to decide whether the link
    // stayed on throughout.
    FDialogReplies = FForm.Link().Transaction().Replies;
    FDialogWorker = FForm.ComThread();
    FDialogClock.start();
    FDialogTimer.start(Between(kMinDialogMs, kMaxDialogMs));
}

void TScriptedUser::CloseDialog() {
    FDialogTimer.stop();
    if (!FDialog)
        return;
    // A different ComThread object at closing is taken to mean the link was restarted while the
    // dialog stood.
    const bool linkOnThrough =
        FForm.Form().LedConnected->GetOn() && FForm.ComThread() == FDialogWorker;
    if (linkOnThrough) {
        // For example, 40 replies at opening and 52 at closing gives 12.
        const quint64 replies = FForm.Link().Transaction().Replies - FDialogReplies;
        ++FDialogs.ThroughLinkOn;
        FDialogs.Seconds += double(FDialogClock.elapsed()) / 1000.0;
        FDialogs.Replies += replies;
        // For example, a dialog that stood 300 ms with no reply counts toward ThroughLinkOn but
        // not WithoutReply.
        if (replies == 0 && FDialogClock.elapsed() >= kNoReplyCountsFromMs)
            ++FDialogs.WithoutReply;
    }
    // The conductor closes a dialog from the soak's own code between its
    // event loops (loop level 0), where Qt keeps the deferred deletion of a
    // dialog closed inside an event handler until a loop at level 0 runs,
    // which never happens in the soak (the program itself runs everything
    // inside exec()). Such a dialog is deleted here, as the program's loop
    // would delete it.
    const bool goes = FDialog->testAttribute(Qt::WA_DeleteOnClose);
    // FDialog is cleared before reject(), so a re-entrant CloseDialog returns at the null check.
    // The QPointer becomes null if reject() already deleted the dialog.
    QPointer<QDialog> dialog = std::exchange(FDialog, nullptr);
    dialog->reject();
    if (goes && dialog && QThread::currentThread()->loopLevel() == 0)
        delete dialog.data();
}

QString TScriptedUser::ValueText(TZuIO& point) {
    // Roughly 20% confirm the shown text and 15% reuse an earlier recorded After value. The rest,
    // and the earlier-value case when no history exists, draw a random raw value.
    const int pick = Between(0, 99);
    // Enter on what the box shows: the user confirms the value seen.
    if (pick < 20)
        return point.Edit()->Text();
    const QList<TUserAction> earlier = FRecord.Actions().value(point.MsgCode());
    if (pick < 35 && !earlier.isEmpty())
        return point.ShownText(earlier.at(Between(0, int(earlier.size()) - 1)).After);
    // A byte gets 0 to 255 and a word 0 to 65535. Signs-word is shifted to -32768 to 32767.
    const int high = point.Type() == IOType::sByte ? 0xFF : 0xFFFF;
    int raw = Between(0, high);
    if (point.Type() == IOType::SignsWord)
        raw -= 0x8000;
    return point.ShownText(raw);
}

bool TScriptedUser::Type(QLineEdit& edit, const QString& text, bool leaveByFocus) {
    if (leaveByFocus) {
        edit.setFocus(Qt::MouseFocusReason);
        if (!edit.hasFocus())
            leaveByFocus = false; // the window is not active: Enter instead
    }
    // Ctrl+A selects the whole text, so the typed text replaces it rather than appending.
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&edit, text);
    if (leaveByFocus)
        FForm.Form().ButtonUpdateAll->setFocus(Qt::TabFocusReason);
    else
        QTest::keyClick(&edit, Qt::Key_Return);
    // Returns how the edit actually ended, because a refused focus falls back to Enter; the caller
    // uses this for its label.
    return leaveByFocus;
}

void TScriptedUser::EditParameter(bool leaveByFocus) {
    if (FEditable.isEmpty())
        return;
    TZuIO& point = *FEditable.at(Between(0, int(FEditable.size()) - 1));
    const QString text = ValueText(point);
    // The state is captured before typing, so Note can compare it with the result.
    const TUserRecord::TBefore before = TUserRecord::Capture(point);
    const bool leftByFocus = Type(*TLineEditBox::LineEdit(point), text, leaveByFocus);
    FRecord.Note(point, before,
                 leftByFocus ? QStringLiteral("edit, focus leaves") : QStringLiteral("edit, Enter"),
                 FCurrentInstance());
}

void TScriptedUser::TypeInvalidText() {
    if (FEditable.isEmpty())
        return;
    TZuIO& point = *FEditable.at(Between(0, int(FEditable.size()) - 1));
    const TUserRecord::TBefore before = TUserRecord::Capture(point);
    // The invalid text is always ended with Enter.
    Type(*TLineEditBox::LineEdit(point), QStringLiteral("1x2"), false);
    FRecord.Note(point, before, QStringLiteral("edit, text that is no number"), FCurrentInstance(),
                 false);
}

void TScriptedUser::ClickLamp() {
    if (FLamps.isEmpty())
        return;
    TZuBit& bit = *FLamps.at(Between(0, int(FLamps.size()) - 1));
    // A lamp whose parent is not a TZuIO is skipped without a click.
    auto* point = qobject_cast<TZuIO*>(bit.parent());
    if (!point)
        return;
    const int pick = Between(0, 9);
    // Picks 0 to 4 give left (50%), 5 to 8 give right (40%), and 9 gives middle (10%).
    const Qt::MouseButton button = pick < 5   ? Qt::LeftButton
                                   : pick < 9 ? Qt::RightButton
                                              : Qt::MiddleButton;
    const TUserRecord::TBefore before = TUserRecord::Capture(*point);
    QTest::mouseClick(TLedLamp::LedOf(bit.Led()), button);
    FRecord.Note(*point, before,
                 button == Qt::LeftButton    ? QStringLiteral("lamp, left click")
                 : button == Qt::RightButton ? QStringLiteral("lamp, right click")
                                             : QStringLiteral("lamp, middle click"),
                 FCurrentInstance());
}

void TScriptedUser::Press(QAbstractButton& button, const QString& kind) {
    QTest::mouseClick(&button, Qt::LeftButton);
    FRecord.Count(kind);
}

// Acts only when reconnects are allowed and the LED shows a connected link. Pressing Start
// disconnects it.
void TScriptedUser::Disconnect() {
    if (!FLinkAllowed || !FForm.Form().LedConnected->GetOn())
        return;
    Press(*FForm.Form().ButtonStart, QStringLiteral("Anslut: disconnect"));
    // Reconnects 20% at once, 20% after 1 to 30 ms, and 60% after 100 to 1500 ms.
    const int pick = Between(0, 9);
    if (pick < 2)
        ConnectNow(QStringLiteral("Anslut: connect again at once"));
    else if (pick < 4)
        ConnectAfter(Between(1, 30));
    else
        ConnectAfter(Between(100, 1500));
}

void TScriptedUser::ConnectAfter(int ms) {
    // With this as the context object, Qt drops the callback if the user is destroyed first.
    QTimer::singleShot(ms, this, [this] { ConnectNow(QStringLiteral("Anslut: connect")); });
}

void TScriptedUser::ConnectNow(const QString& kind) {
    // Conditions are checked again when the press happens, so a delayed connect does nothing after
    // Stop, after AllowLink(false), or when the link is already up.
    if (!FRunning || !FLinkAllowed || FForm.Form().LedConnected->GetOn())
        return;
    Press(*FForm.Form().ButtonStart, kind);
    ++FReconnects;
}
