/*
 * Drives the simulator processes and the window's link through the soak, as a technician at the
 * bench would. Begin starts a clean simulator, connects and waits for every point to be read. Each
 * RunPhase bars the scripted user from the link while it restarts a simulator or pulls a line,
 * then runs out the phase and compares the editable boxes with what the simulator holds. Finish
 * leaves a clean, connected simulator and reads everything again, and CloseWindow waits for the
 * link to end. Failures are collected in a list rather than ending the run, and every stage is
 * stamped on a timeline that StageAt reads back.
 */
#include "soakconductor.h"

#include "soakchecks.h"
#include "soakmonitors.h"
#include "soakuser.h"
#include "soakwait.h"
#include "tapdcomport.h"
#include "tformmain.h"
#include "tled.h"
#include "tlineeditbox.h"
#include "tprocessimage.h"
#include "tzuiolist.h"
#include "ui_tformmain.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Used by three waits: the link's wind-down, noticing a pulled line, and the end after the window
// closes.
constexpr int kWindDownMs = 5000;
// Only for the first full read in Begin; every later drain or read waits kDrainMs.
constexpr int kFirstReadMs = 15000;
constexpr int kDrainMs = 30000;
constexpr int kPulledMs = 1000; // how long a pulled line stays out
constexpr int kQuietMs = 1500;  // longer than a reply's time-out: late replies have landed

} // namespace

// Each entry is {name, fault options, kind}; entries without a kind are restarts, and a restart
// with no options is a clean line. Built once and shared by every caller.
const QList<TPhase>& PhaseCycle() {
    using TKind = TPhase::TKind;
    // A pulled line and a new simulator come early, so that even the
    // suite's one-minute run (whose phases its checks lengthen) has both.
    static const QList<TPhase> cycle{
        {QStringLiteral("dropped replies"), {QStringLiteral("--drop"), QStringLiteral("20")}},
        {QStringLiteral("pulled, plugged in again"), {}, TKind::PullAndReplug},
        {QStringLiteral("late replies"), {QStringLiteral("--late"), QStringLiteral("10")}},
        {QStringLiteral("pulled, new simulator"), {}, TKind::PullAndNewProcess},
        {QStringLiteral("split replies"), {QStringLiteral("--split"), QStringLiteral("40")}},
        {QStringLiteral("noisy replies"), {QStringLiteral("--noise"), QStringLiteral("40")}},
        {QStringLiteral("CR LF"), {QStringLiteral("--crlf")}},
        {QStringLiteral("all faults a little"),
         {QStringLiteral("--drop"), QStringLiteral("5"), QStringLiteral("--late"),
          QStringLiteral("5"), QStringLiteral("--noise"), QStringLiteral("10"),
          QStringLiteral("--split"), QStringLiteral("10"), QStringLiteral("--crlf")}},
        {QStringLiteral("clean"), {}},
    };
    return cycle;
}

// Keeps references only: the form, user and box catcher must outlive the conductor.
TConductor::TConductor(TFormMain& form, TScriptedUser& user, TBoxCatcher& boxes, QString folder,
                       int comNumber, int seed)
    : FForm(form), FUser(user), FBoxes(boxes), FFolder(std::move(folder)), FComNumber(comNumber),
      FSeed(seed) {}

// Stops every simulator ever started, not only the current one.
TConductor::~TConductor() {
    StopSimulators();
}

// Returns false so a step can end with `return Fail(...)`; the run goes on and the reason waits in
// FFailures for the report.
bool TConductor::Fail(const QString& reason) {
    FFailures << reason;
    return false;
}

// The connected lamp on the form is taken as the link's state.
bool TConductor::LinkOn() const {
    return FForm.Form().LedConnected->GetOn();
}

// A real mouse click, so the button's handlers run as they would for the user.
void TConductor::Press(QAbstractButton& button) {
    QTest::mouseClick(&button, Qt::LeftButton);
}

// The new process's index is the count before it is added, so the fourth simulator writes
// "<folder>/sim03.txt" and gets seed FSeed + 3. It is stored before Start, so CurrentInstance
// counts it even when it fails to start.
bool TConductor::StartSimulator(const QString& phase, const QStringList& options) {
    const int instance = int(FSimulators.size());
    const QString transcript =
        QStringLiteral("%1/sim%2.txt").arg(FFolder).arg(instance, 2, 10, QLatin1Char('0'));
    FSimulators.push_back(std::make_unique<TSimulatorProcess>(phase, options, transcript));
    QString error;
    if (!FSimulators.back()->Start(FComNumber, FSeed + instance, error))
        return Fail(error);
    // Reached only when Start succeeded; a line is clean when the phase gave no fault options.
    FCurrentClean = options.isEmpty();
    return true;
}

// Only records a failure; the soak keeps using the simulator that ended.
void TConductor::CheckStillRunning() {
    if (!FSimulators.empty() && !FSimulators.back()->Running())
        Fail(QStringLiteral("simulator #%1 ended by itself").arg(CurrentInstance()));
}

// With no simulator yet there is nothing to stop, which counts as success.
bool TConductor::StopCurrent() {
    if (FSimulators.empty() || FSimulators.back()->Stop())
        return true;
    return Fail(QStringLiteral("simulator #%1 did not end on SIGTERM").arg(CurrentInstance()));
}

void TConductor::StopSimulators() {
    for (const auto& simulator : FSimulators)
        simulator->Stop();
}

// The button is pressed only while the lamp is on, but the wait always runs: a lost line can leave
// the worker or the open port behind with the lamp already off.
bool TConductor::WindDown() {
    if (LinkOn())
        Press(*FForm.Form().ButtonStart);
    if (WaitUntil([this] { return !FForm.ComThread() && !FForm.ComPort1->Open(); }, kWindDownMs))
        return true;
    return Fail(QStringLiteral("the link had not wound down %1 s after a disconnect (worker %2, "
                               "port %3)")
                    .arg(kWindDownMs / 1000)
                    .arg(FForm.ComThread() ? "running" : "ended",
                         FForm.ComPort1->Open() ? "open" : "closed"));
}

// A port number of 0 means the port was forgotten; any other number is left as it is.
void TConductor::ChoosePortAgain() {
    // Glodrik forgets the port of a lost line (or of one whose device was
    // gone at "Anslut"), so that the next "Anslut" asks for it; the
    // technician chooses the same port again.
    if (FForm.ComPort1->ComNumber() != 0)
        return;
    FForm.ComPort1->SetComNumber(quint16(FComNumber));
    ++FPortsChosenAgain;
}

// The lamp is read right after the click with no wait, so the connect must be decided within the
// click. Every press counts as a reconnect, successful or not.
bool TConductor::ConnectLink() {
    if (LinkOn())
        return true;
    ChoosePortAgain();
    Press(*FForm.Form().ButtonStart);
    ++FReconnects;
    if (LinkOn())
        return true;
    return Fail(
        QStringLiteral("\"Anslut\" did not connect to simulator #%1").arg(CurrentInstance()));
}

// `writes` picks WriteRequest or UpdateRequest. The lambda gives the codes of the points still
// pending, used both as the wait's condition and, on time-out, in the message.
bool TConductor::WaitForNoPending(bool writes, int ms) {
    const auto pending = [this, writes] {
        // Only listed points are polled (the older-version box takes one out).
        QString codes;
        for (TZuIO* point : FForm.IOList()->Items.Snapshot()) {
            if (writes ? point->WriteRequest : point->UpdateRequest)
                codes += QChar::fromLatin1(point->MsgCode());
        }
        return codes;
    };
    if (WaitUntil([&] { return pending().isEmpty(); }, ms))
        return true;
    return Fail(QStringLiteral("%1 still pending %2 s later for points %3")
                    .arg(writes ? "writes" : "reads")
                    .arg(ms / 1000)
                    .arg(pending()));
}

// Stamps are appended in steady-clock order, which StageAt relies on to stop at the first later
// one.
void TConductor::Enter(const QString& stage) {
    FTimeline.append({SteadyMs(), stage});
}

// Gives the last stage begun at or before the moment, or an empty string before the first stage.
QString TConductor::StageAt(qint64 steadyMs) const {
    QString stage;
    for (const auto& [start, name] : FTimeline) {
        if (start > steadyMs)
            break;
        stage = name;
    }
    return stage;
}

// The user may use the link only after the first read, whether it finished or not; FFullyRead is
// set only when it finished.
bool TConductor::Begin() {
    Enter(QStringLiteral("clean"));
    ++FPhases[QStringLiteral("clean")];
    if (!StartSimulator(QStringLiteral("clean"), {}) || !ConnectLink())
        return false;
    const bool read = WaitForNoPending(false, kFirstReadMs);
    if (read)
        FFullyRead = CurrentInstance();
    FUser.AllowLink(true);
    return read;
}

// The clock includes the setup, so a phase lasts `ms` in all; a setup longer than that leaves no
// run time. The user is barred from the link during setup so its own reconnects do not meet the
// restart or the pull, and is not let back in when setup fails.
bool TConductor::RunPhase(const TPhase& phase, int ms) {
    QElapsedTimer clock;
    clock.start();
    ++FPhases[phase.Name];
    Enter(phase.Name + QStringLiteral(", setting up"));
    CheckStillRunning();
    FUser.AllowLink(false);
    const bool ready = phase.Kind == TPhase::TKind::Restart ? Restart(phase) : PullLine(phase);
    if (!ready)
        return false;
    FUser.AllowLink(true);
    Enter(phase.Name);
    RunFor(std::max<int>(0, ms - int(clock.elapsed())));
    CheckShownValues(phase.Name);
    return true;
}

// Skipped while the link is off or the line pulled; the user then keeps running untouched.
void TConductor::CheckShownValues(const QString& phase) {
    if (!LinkOn() || FSimulators.empty() || !FSimulators.back()->Plugged())
        return; // nothing on the line to compare with
    Enter(phase + QStringLiteral(", boxes checked"));
    FUser.Stop();
    // A simulator taken over from an earlier one is read in full first, as a
    // technician would after changing the controller.
    if (FFullyRead != CurrentInstance()) {
        // FFullyRead moves on only after a read that finished, so a failed full read is tried
        // again at the next check.
        Press(*FForm.Form().ButtonUpdateAll);
        if (WaitForNoPending(false, kDrainMs))
            FFullyRead = CurrentInstance();
    }
    // Quiet: nothing pending, and time for a late reply to land.
    const bool quiet = WaitForNoPending(true, kDrainMs) && WaitForNoPending(false, kDrainMs);
    // Writes drain before reads are waited for; if writes do not drain, `&&` skips the read wait.
    // The extra pause lets replies that came after a time-out land.
    RunFor(kQuietMs);
    const std::optional<QMap<char, int>> holds = FSimulators.back()->Holdings();
    if (!quiet || !LinkOn()) {
        // Reported by the waits; a user's disconnect leaves nothing to compare.
    } else if (!holds) {
        Fail(QStringLiteral("%1: simulator #%2 did not tell what it holds")
                 .arg(phase)
                 .arg(CurrentInstance()));
    } else {
        ++FBoxChecks;
        const QSet<char> modelDriven = ModelDrivenPoints();
        for (TZuIO* point : FForm.IOList()->Items.Snapshot()) {
            QLineEdit* edit = TLineEditBox::LineEdit(*point);
            const char code = point->MsgCode();
            // Left out: boxes the user cannot type into, strings, points the burner model changes,
            // points with a write still waiting (their box shows the new value), and points the
            // simulator did not report.
            if (!edit || !edit->isEnabled() || edit->isReadOnly() ||
                point->Type() == IOType::sString || modelDriven.contains(code) ||
                point->WriteRequest || !holds->contains(code))
                continue;
            ++FBoxesChecked;
            // The held value is formatted as the window formats it, so the texts compare directly;
            // the message gives the held value in upper-case hex.
            const QString expected = point->ShownText(holds->value(code));
            if (edit->text() != expected)
                Fail(QStringLiteral("%1: box %2 shows \"%3\" but simulator #%4 holds %5 for "
                                    "point %6 (\"%7\")")
                         .arg(phase, edit->objectName(), edit->text())
                         .arg(CurrentInstance())
                         .arg(QString::number(holds->value(code), 16).toUpper(),
                              QString(QChar::fromLatin1(code)), expected));
        }
    }
    FUser.AllowLink(true);
    FUser.Start();
}

// The results of WindDown and StopCurrent are not checked here: each has recorded its failure, and
// a new simulator is started anyway.
bool TConductor::Restart(const TPhase& phase) {
    WindDown();
    StopCurrent();
    return StartSimulator(phase.Name, phase.Options) && ConnectLink();
}

// The reference is to the simulator current before the pull; a new process started later does not
// change it. Boxes are expected from before the pull until the line is back, so the lost-line
// report and the error from "Anslut" without a line count as expected.
bool TConductor::PullLine(const TPhase& phase) {
    TSimulatorProcess& simulator = *FSimulators.back();
    const bool wasOn = LinkOn();
    FBoxes.Expect(true); // the lost line is reported, and so is "Anslut" without a line
    Enter(phase.Name + QStringLiteral(", pulling"));
    if (!simulator.Pull()) {
        FBoxes.Expect(false);
        return Fail(QStringLiteral("simulator #%1 did not pull its line").arg(CurrentInstance()));
    }
    ++FPulls;
    // The wait runs only if the link was on; a late notice is recorded but the pull goes on.
    if (wasOn && !WaitUntil([this] { return !LinkOn() && !FForm.ComThread(); }, kWindDownMs))
        Fail(
            QStringLiteral("the link had not noticed a pulled line %1 s later (lamp %2, worker %3)")
                .arg(kWindDownMs / 1000)
                .arg(LinkOn() ? "on" : "off", FForm.ComThread() ? "running" : "ended"));
    Enter(phase.Name + QStringLiteral(", \"Anslut\" while pulled"));
    ConnectWhilePulled();
    Enter(phase.Name + QStringLiteral(", line out"));
    RunFor(kPulledMs);
    Enter(phase.Name + QStringLiteral(", line back"));
    bool plugged = false;
    if (phase.Kind == TPhase::TKind::PullAndReplug) {
        plugged = simulator.Plug();
        ++FReplugs;
        if (!plugged)
            Fail(QStringLiteral("simulator #%1 did not plug its line in again")
                     .arg(CurrentInstance()));
    } else {
        // A new process takes the line with no fault options, so the rest of the phase is clean.
        StopCurrent();
        plugged = StartSimulator(phase.Name, {});
    }
    // Expectation ends before the reconnect, so any box the reconnect raises counts as unexpected.
    FBoxes.Expect(false);
    Enter(phase.Name + QStringLiteral(", reconnecting"));
    // Whatever was pulled, the link must have let go of it before "Anslut".
    if (!WindDown() || !plugged)
        return false;
    return ConnectLink();
}

// Does nothing if the lamp is still on (the pulled line was not noticed). Otherwise the click must
// leave the link off and must raise a box, which shows as a rise in the catcher's count.
void TConductor::ConnectWhilePulled() {
    if (LinkOn())
        return;
    const int boxes = FBoxes.Count();
    ChoosePortAgain();
    Press(*FForm.Form().ButtonStart);
    if (LinkOn())
        Fail(QStringLiteral("\"Anslut\" connected although the line was pulled"));
    else if (FBoxes.Count() == boxes)
        Fail(QStringLiteral("\"Anslut\" without a line showed no error (port %1, worker %2)")
                 .arg(FForm.ComPort1->Open() ? "open" : "closed",
                      FForm.ComThread() ? "running" : "none"));
}

// A restart to a clean line is needed if the current simulator ended, is unplugged, or plays
// faults; this restart is not counted in the phases.
bool TConductor::Finish() {
    Enter(QStringLiteral("after the script"));
    FUser.Stop();
    CheckStillRunning();
    const bool usable = !FSimulators.empty() && FSimulators.back()->Running() &&
                        FSimulators.back()->Plugged() && FCurrentClean;
    if (!usable && !Restart({QStringLiteral("clean, to finish"), {}}))
        return false;
    if (!LinkOn() && (!WindDown() || !ConnectLink()))
        return false;
    // Writes drain before the full read, so the read-back sees what was written.
    if (!WaitForNoPending(true, kDrainMs))
        return false;
    Press(*FForm.Form().ButtonUpdateAll);
    if (!WaitForNoPending(false, kDrainMs))
        return false;
    // Set before CheckShownValues so it does not read in full a second time.
    FFullyRead = CurrentInstance();
    CheckShownValues(QStringLiteral("after the script"));
    // CheckShownValues starts the user again at its end, so it is stopped once more.
    FUser.Stop();
    return true;
}

// Closing the window must end the worker and close the port within kWindDownMs.
bool TConductor::CloseWindow() {
    Enter(QStringLiteral("closing the window"));
    FForm.close();
    if (WaitUntil([this] { return !FForm.ComThread() && !FForm.ComPort1->Open(); }, kWindDownMs))
        return true;
    return Fail(QStringLiteral("the link had not ended %1 s after the window closed")
                    .arg(kWindDownMs / 1000));
}
