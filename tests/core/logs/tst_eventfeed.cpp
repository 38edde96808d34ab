/*
 * Drives the event feed with timed scripts and checks the events it writes to the history and the
 * figures it adds to the burner statistics. ScriptRunner replays steps in time order: it remembers
 * each point's last value and, while the controller answers, reads every known point again each
 * half second with the feed's clock set to script time. Link steps call the feed's connect, loss,
 * switch-off and silence methods. Further tests cover link events in isolation, how often the
 * clock is asked, pending writes and their replies, the program-update event, and that the alarm
 * captions match the main window's form.
 */
#include "tst_eventfeed.h"

#include "alarmwatch.h"
#include "burnerstatistics.h"
#include "eventfeed.h"
#include "eventhistory.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTest>
#include <QXmlStreamReader>

#include <cmath>

namespace {

// The bits of pointtable.h as the scripts use them.
constexpr int kPhoto = 0x01;                   // Inputs: FotoCell
// Bit masks within the named points; the Out1 combinations below are the output patterns the
// scripts use for each burner phase.
constexpr int kFan = 0x04;                     // PortC: Flakt
constexpr int kHotAir = 0x01, kFlueGas = 0x02; // Out1: Spiral, RökgasFläkt
constexpr int kScrew = 0x08, kRotor = 0x20;    // Out1: Skruv, Rotor
// Start dose: screw, rotor and flue-gas fan, so every second of it adds screw time.
constexpr int kDose = kScrew | kRotor | kFlueGas;
// Ignition has no screw bit, so screw time stops when a script moves from kDose to kIgnite.
constexpr int kIgnite = kHotAir | kRotor | kFlueGas;
constexpr int kRun = kRotor | kFlueGas;
constexpr int kPurge = kFlueGas;

// One change at a time from the script's start: a point's new value (read at
// once), or what happens to the link.
struct Step {
    // Seconds from the script's start; Run expects the steps in nondecreasing order and inserts
    // half-second read rounds only between them.
    double At;
    const char* What; // a point's title, or connect, lost, off, silent, answers
    // Link steps leave it at 0.
    int Value = 0;
};

// The expected totals compared field by field with TBurnerFigures.
struct Figures {
    int Starts, Ignitions, FailedStarts, FlamesLost;
    double BurnSeconds, ScrewSeconds;
};

} // namespace

// Q_DECLARE_METATYPE must appear outside any namespace, which is why the anonymous namespace is
// closed around it; QTest data columns need both types registered.
Q_DECLARE_METATYPE(QList<Step>)
Q_DECLARE_METATYPE(Figures)

namespace {

// Script time 0; event times are given as whole seconds from here.
const QDateTime kBase(QDate(2024, 3, 5), QTime(10, 0, 0));

// Plays a script as a poll would: every point the script has given a value
// is read again each half second while the controller answers.
class ScriptRunner {
public:
    // The clock returns FNow, which SetNow sets before every read and link call, so events carry
    // script time. history and statistics are declared before feed, so they are built before the
    // feed takes them.
    ScriptRunner() : feed(history, statistics, [this] { return FNow; }) {}

    void Run(const QList<Step>& script) {
        double t = 0;
        for (const Step& step : script) {
            // Starts at the first half second after t: from t = 11 the reads come at 11.5, 12, …
            // up to the last tick before step.At. The step's own read happens in Do, and no reads
            // follow the last step.
            for (double tick = std::floor(t * 2 + 1) / 2; tick < step.At; tick += 0.5)
                ReadAll(tick);
            t = step.At;
            Do(step);
        }
    }

    // "<seconds from the start> <text>" for every event.
    QStringList Events() const {
        QStringList events;
        for (qsizetype i = 0; i < history.Count(); ++i)
            events << QStringLiteral("%1 %2")
                          .arg(kBase.secsTo(history.At(i).Time))
                          .arg(history.At(i).Text);
        return events;
    }

    TEventHistory history;
    TBurnerStatistics statistics;
    TEventFeed feed;

private:
    // Rounds to the nearest millisecond instead of truncating the double.
    void SetNow(double t) { FNow = kBase.addMSecs(std::llround(t * 1000)); }

    // While the controller is silent or disconnected the clock is not moved either, so the feed
    // sees one long gap up to the next connect or answer.
    void ReadAll(double t) {
        if (!FAnswering)
            return;
        SetNow(t);
        // QMap iterates in key order, so each round reads the points alphabetically, all at the
        // same time.
        for (auto it = FValues.cbegin(); it != FValues.cend(); ++it)
            feed.Read(it.key(), it.value());
    }

    void Do(const Step& step) {
        SetNow(step.At);
        // The step names its point only by a narrow string, so it is converted before it is
        // compared with the link words.
        const QString what = QString::fromUtf8(step.What);
        if (what == u"connect") {
            // Connected comes before the reads, so the connect event is first and any alarm lit
            // then is reported as active at connection.
            feed.Connected(QStringLiteral("COM3"));
            FAnswering = true;
            ReadAll(step.At);
        } else if (what == u"lost" || what == u"off") {
            what == u"lost" ? feed.LineLost() : feed.SwitchedOff();
            FAnswering = false;
        } else if (what == u"silent") {
            feed.SilenceBegun();
            FAnswering = false;
        } else if (what == u"answers") {
            FAnswering = true;
            // The reads come before SilenceEnded, so changes made during the silence are told
            // before "svarar igen", as the last data row expects.
            ReadAll(step.At);
            feed.SilenceEnded();
        } else {
            // Remembered so later rounds repeat it; while silent or disconnected, the feed only
            // sees the value at the next connect or answer.
            FValues[what] = step.Value;
            if (FAnswering)
                feed.Read(what, step.Value);
        }
    }

    QDateTime FNow = kBase;
    QMap<QString, int> FValues;
    bool FAnswering = false;
};

// The burner at rest when the script connects.
QList<Step> AtRest() {
    // All six points zero, then a connect at 1 that reads them all at once.
    return {{0, "Inputs", 0},       {0, "Out1", 0},        {0, "PortC", 0}, {0, "TermoState", 0},
            {0, "LarmRegister", 0}, {0, "LarmCounter", 0}, {1, "connect"}};
}

// Heat called for at 10, the fan and the start dose at 11, hot air at 21.
QList<Step> Start() {
    // The thermostat call at 10 makes no event by itself; "Start påbörjad" comes at 11 with the
    // dose outputs.
    return {{10, "TermoState", 1}, {11, "Out1", kDose}, {11, "PortC", kFan}, {21, "Out1", kIgnite}};
}

} // namespace

void TestEventFeed::scriptedSequences_data() {
    QTest::addColumn<QList<Step>>("script");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<Figures>("figures");

    // Flame from 50 (seen at the second lit read, 50.5), a screw pulse of 2 s
    // at 60, heat satisfied at 100, the after-run ends at 220.
    const QList<Step> burnAndStop = {{50, "Inputs", kPhoto},      {55, "Out1", kRun},
                                     {60, "Out1", kRun | kScrew}, {62, "Out1", kRun},
                                     {100, "TermoState", 2},      {220, "PortC", 0}};
    // Screw time is the dose from 11 to 21 plus the 2 s pulse. Burning counts from the confirming
    // read at 50.5 until the thermostat's 2 at 100, even though the photo cell stays lit until
    // 220.
    QTest::newRow("normal start and stop")
        << AtRest() + Start() + burnAndStop
        << QStringList{"1 Ansluten till COM3", "11 Start påbörjad", "50 Låga efter 39 s",
                       "220 Brännaren stoppad"}
        << Figures{1, 1, 0, 0, 100 - 50.5, (21 - 11) + 2};

    // The purge at 200 fails the first start. The dose from 260 to 270 adds 10 s of screw, and the
    // flame at 300 is 40 s after that start, burning from 300.5 to 400.
    QTest::newRow("failed start, purge, second start ignites")
        << AtRest() + Start() + QList<Step>{{200, "Out1", kPurge},  {260, "Out1", kDose},
                                            {270, "Out1", kIgnite}, {300, "Inputs", kPhoto},
                                            {310, "Out1", kRun},    {400, "TermoState", 0},
                                            {400, "PortC", 0}}
        << QStringList{"1 Ansluten till COM3", "11 Start påbörjad",   "200 Start misslyckades",
                       "260 Start påbörjad",   "300 Låga efter 40 s", "400 Brännaren stoppad"}
        << Figures{2, 1, 1, 0, 400 - 300.5, (21 - 11) + (270 - 260)};

    // The alarm and the counter change are told at 200, but the failed start and the stop wait for
    // the fan to go off at 201. Only the first dose's 10 s of screw count.
    QTest::newRow("start given up by an alarm")
        << AtRest() + Start() +
               QList<Step>{{200, "LarmRegister", 0x08},
                           {200, "LarmCounter", 1},
                           {200, "Out1", 0},
                           {201, "PortC", 0}}
        << QStringList{"1 Ansluten till COM3",  "11 Start påbörjad",      "200 Larm: IngenLågaDet.",
                       "200 Larmräknare 0 → 1", "201 Start misslyckades", "201 Brännaren stoppad"}
        << Figures{1, 0, 1, 0, 0, 21 - 11};

    // The photo cell goes dark at 90, yet the flame is reported lost, and burning stops, only at
    // the purge at 110. The dose at 170 is the last step, so it adds no screw time.
    QTest::newRow("flame lost while running, then a new start")
        << AtRest() + Start() +
               QList<Step>{{50, "Inputs", kPhoto},
                           {55, "Out1", kRun},
                           {90, "Inputs", 0},
                           {110, "Out1", kPurge},
                           {170, "Out1", kDose}}
        << QStringList{"1 Ansluten till COM3", "11 Start påbörjad", "50 Låga efter 39 s",
                       "110 Lågan slocknade", "170 Start påbörjad"}
        << Figures{2, 1, 0, 1, 110 - 50.5, (21 - 11) + (170 - 170)};

    // The heat satisfied at 100 while the flame burns; called for again at
    // 120, and the start dose at 121 finds the photo cell still lit.
    QTest::newRow("hot restart is a warm start, not an ignition")
        << AtRest() + Start() +
               QList<Step>{{50, "Inputs", kPhoto},
                           {55, "Out1", kRun},
                           {100, "TermoState", 2},
                           {120, "TermoState", 1},
                           {121, "Out1", kDose},
                           {125, "Out1", kRun},
                           {150, "TermoState", 2},
                           {220, "PortC", 0}}
        << QStringList{"1 Ansluten till COM3",  "11 Start påbörjad",
                       "50 Låga efter 39 s",    "121 Start påbörjad",
                       "122 Varmstart: lågan brann redan", "220 Brännaren stoppad"}
        << Figures{2, 1, 0, 0, (100 - 50.5) + (150 - 122), (21 - 11) + (125 - 121)};

    // The embers of the last flame die during the start: the next light is
    // an ignition, timed from the start.
    QTest::newRow("warm start whose light goes out ignites afresh")
        << AtRest() + Start() +
               QList<Step>{{50, "Inputs", kPhoto},
                           {55, "Out1", kRun},
                           {100, "TermoState", 2},
                           {120, "TermoState", 1},
                           {121, "Out1", kDose},
                           {121, "Inputs", 0},
                           {130, "Out1", kIgnite},
                           {151, "Inputs", kPhoto},
                           {155, "Out1", kRun},
                           {180, "TermoState", 2},
                           {220, "PortC", 0}}
        << QStringList{"1 Ansluten till COM3", "11 Start påbörjad",   "50 Låga efter 39 s",
                       "121 Start påbörjad",   "151 Låga efter 30 s", "220 Brännaren stoppad"}
        << Figures{2, 2, 0, 0, (100 - 50.5) + (180 - 151.5), (21 - 11) + (130 - 121)};

    // The thermostat is satisfied during ignition and the outputs go to run without a flame:
    // neither a failure nor an ignition is counted, only the first dose's screw time.
    QTest::newRow("start cut short by the thermostat is no failure")
        << AtRest() + Start() +
               QList<Step>{{30, "TermoState", 2}, {31, "Out1", kRun}, {150, "PortC", 0}}
        << QStringList{"1 Ansluten till COM3", "11 Start påbörjad", "150 Brännaren stoppad"}
        << Figures{1, 0, 0, 0, 0, 21 - 11};

    // The values changed at 40 reach the feed only at the reconnect at 45, so no ignition event or
    // count is made, but burning counts from 45.5 to 100.
    QTest::newRow("line lost mid-start, found burning at the reconnect")
        << AtRest() + Start() + QList<Step>{{30, "lost"},           {40, "Inputs", kPhoto},
                                            {40, "Out1", kRun},     {45, "connect"},
                                            {100, "TermoState", 2}, {150, "PortC", 0}}
        << QStringList{"1 Ansluten till COM3", "11 Start påbörjad", "30 Förbindelsen bröts",
                       "45 Ansluten till COM3", "150 Brännaren stoppad"}
        << Figures{1, 0, 0, 0, 100 - 45.5, 21 - 11};

    // After the reconnect the feed does not report the purge at 200 as a failed start. The dose at
    // 260 counts as a new start but ends the script, so it adds no screw time.
    QTest::newRow("reconnect mid-start, then a purge: no failure made up")
        << AtRest() + Start() +
               QList<Step>{
                   {30, "off"}, {35, "connect"}, {200, "Out1", kPurge}, {260, "Out1", kDose}}
        << QStringList{"1 Ansluten till COM3", "11 Start påbörjad", "30 Frånkopplad",
                       "35 Ansluten till COM3", "260 Start påbörjad"}
        << Figures{2, 0, 0, 0, 0, (21 - 11)};

    // The photo cell lit during the silence gives no ignition; burning counts from the read at
    // 45.5 to 100. No stop event comes, because the fan is still on when the script ends.
    QTest::newRow("silence mid-start: no ignition time across it")
        << AtRest() + Start() +
               QList<Step>{
                   {30, "silent"}, {40, "Inputs", kPhoto}, {45, "answers"}, {100, "TermoState", 2}}
        << QStringList{"1 Ansluten till COM3", "11 Start påbörjad", "30 Styrningen tyst",
                       "45 Styrningen svarar igen"}
        << Figures{1, 0, 0, 0, 100 - 45.5, 21 - 11};

    // Without a thermostat call, fan and screw make no start, yet the 4 s of screw still count.
    QTest::newRow("the fan tested at rest starts nothing")
        << AtRest() +
               QList<Step>{{5, "PortC", kFan}, {5, "Out1", kScrew}, {9, "PortC", 0}, {9, "Out1", 0}}
        << QStringList{"1 Ansluten till COM3"} << Figures{0, 0, 0, 0, 0, 9 - 5};

    // The counter's first value, 3 at the connect, makes no event, only its change at 5. At 12 the
    // clearing is told before the new alarm from the same read.
    QTest::newRow("alarms lit at connect, set, cleared; the counter")
        << QList<Step>{{0, "LarmRegister", 0x04}, {0, "LarmCounter", 3}, {1, "connect"},
                       {5, "LarmRegister", 0x05}, {5, "LarmCounter", 4}, {9, "LarmRegister", 0x01},
                       {12, "LarmRegister", 0x80}}
        << QStringList{"1 Ansluten till COM3",         "1 Larm aktivt vid anslutning: Pellets Slut",
                       "5 Larm: Förregling",           "5 Larmräknare 3 → 4",
                       "9 Larm upphört: Pellets Slut", "12 Larm upphört: Förregling",
                       "12 Larm: Ej definierat"}
        << Figures{0, 0, 0, 0, 0, 0};

    // The silence hides the change at 3; the answer at 6 reads it before the silence is said to
    // end.
    QTest::newRow("alarm that changed during a silence is reported after it")
        << QList<Step>{{0, "LarmRegister", 0},
                       {1, "connect"},
                       {2, "silent"},
                       {3, "LarmRegister", 0x10},
                       {6, "answers"}}
        << QStringList{"1 Ansluten till COM3", "2 Styrningen tyst", "6 Larm: Maxtemperatur",
                       "6 Styrningen svarar igen"}
        << Figures{0, 0, 0, 0, 0, 0};
}

void TestEventFeed::scriptedSequences() {
    QFETCH(QList<Step>, script);
    QFETCH(QStringList, events);
    QFETCH(Figures, figures);

    ScriptRunner runner;
    runner.Run(script);
    QCOMPARE(runner.Events(), events);

    // The totals cover the whole script; the doubles are compared with QCOMPARE's fuzzy
    // comparison.
    const TBurnerFigures& total = runner.statistics.Total();
    QCOMPARE(total.Starts, figures.Starts);
    QCOMPARE(total.Ignitions, figures.Ignitions);
    QCOMPARE(total.FailedStarts, figures.FailedStarts);
    QCOMPARE(total.FlamesLost, figures.FlamesLost);
    QCOMPARE(total.BurnSeconds, figures.BurnSeconds);
    QCOMPARE(total.ScrewSeconds, figures.ScrewSeconds);
}

void TestEventFeed::linkEventsOnlyWhenTheyHappen() {
    // A link already off is not switched off or lost again, and a silence
    // is told once and ends once.
    ScriptRunner runner;
    // Before any connection, switching off and silence make no events.
    runner.feed.SwitchedOff();
    runner.feed.SilenceBegun();
    runner.feed.Connected(QStringLiteral("COM7"));
    // Ending a silence that never began makes no event, and a second SilenceBegun while already
    // silent adds nothing.
    runner.feed.SilenceEnded();
    runner.feed.SilenceBegun();
    runner.feed.SilenceBegun();
    runner.feed.SilenceEnded();
    runner.feed.LineLost();
    // After the line is lost, switching off tells nothing more.
    runner.feed.SwitchedOff();
    QCOMPARE(runner.Events(), (QStringList{"0 Ansluten till COM7", "0 Styrningen tyst",
                                           "0 Styrningen svarar igen", "0 Förbindelsen bröts"}));
    // The connect event is of the link type, Forbindelse.
    QCOMPARE(runner.history.At(0).Type, TEventType::Forbindelse);
}

void TestEventFeed::alarmReadsAskTheClockOnlyForEvents() {
    // The alarm registers are read many times a second and seldom change: a
    // read that makes no event asks the clock nothing, and the events of one
    // read share one time, asked once, though the clock moves at each ask.
    int asked = 0;
    TEventHistory history;
    TBurnerStatistics statistics;
    // Each call moves the clock one second further, so the value of asked shows how many times the
    // feed asked for the time.
    TEventFeed feed(history, statistics, [&] { return kBase.addSecs(++asked); });
    feed.Connected(QStringLiteral("COM3"));
    // Only the connect has asked so far; the first values of both alarm points make no event and
    // no ask.
    QCOMPARE(asked, 1);
    for (int i = 0; i < 3; ++i) {
        feed.Read(u"LarmRegister", 0);
        feed.Read(u"LarmCounter", 7);
    }
    QCOMPARE(asked, 1);
    QCOMPARE(history.Count(), 1);

    feed.Read(u"LarmRegister", 0x05); // two alarms at once
    // Both new alarms share one ask, at base + 2.
    QCOMPARE(asked, 2);
    feed.Read(u"LarmRegister", 0x05);
    feed.Read(u"LarmCounter", 8);
    // The repeated register value asks nothing; the counter change asks once, at base + 3.
    QCOMPARE(asked, 3);
    feed.Read(u"LarmCounter", 8);
    QCOMPARE(asked, 3);
    QCOMPARE(history.Count(), 4);
    QCOMPARE(history.At(1).Text, QString::fromUtf8("Larm: Förregling"));
    QCOMPARE(history.At(2).Text, QString::fromUtf8("Larm: Pellets Slut"));
    QCOMPARE(history.At(1).Time, kBase.addSecs(2));
    QCOMPARE(history.At(2).Time, kBase.addSecs(2));
    QCOMPARE(history.At(3).Text, QString::fromUtf8("Larmräknare 7 → 8"));
    QCOMPARE(history.At(3).Time, kBase.addSecs(3));

    // After a new connection, alarms already lit are told once each, at the
    // time of the read that found them.
    feed.SwitchedOff();
    feed.Connected(QStringLiteral("COM3"));
    const int before = asked;
    feed.Read(u"LarmRegister", 0x03);
    // Two alarms found lit after the new connection cost one ask and share its time.
    QCOMPARE(asked, before + 1);
    QCOMPARE(history.At(history.Count() - 1).Time, history.At(history.Count() - 2).Time);
    QCOMPARE(history.At(history.Count() - 2).Text,
             QString::fromUtf8("Larm aktivt vid anslutning: Förregling"));
}

void TestEventFeed::writeReplies_data() {
    QTest::addColumn<QString>("answered");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("differed");

    // The event is written only on the reply: it shows the old and asked values, and adds "svaret
    // blev" with the reply when the reply differs from the asked value.
    QTest::newRow("as asked") << "10,03"
                              << "T1: 9,97 → 10,03 (inmatning)" << false;
    QTest::newRow("another value") << "10,10"
                                   << "T1: 9,97 → 10,03 (inmatning) – svaret blev 10,10" << true;
}

void TestEventFeed::writeReplies() {
    QFETCH(QString, answered);
    QFETCH(QString, text);
    QFETCH(bool, differed);

    ScriptRunner runner;
    runner.feed.Connected(QStringLiteral("COM3"));
    runner.feed.Written(QStringLiteral("T1"), QStringLiteral("9,97"), QStringLiteral("10,03"),
                        TWriteSource::Inmatning);
    runner.feed.Written(QStringLiteral("T2"), QStringLiteral("5"), QStringLiteral("6"),
                        TWriteSource::Lampa);
    // A value set is no event until the controller has it.
    QCOMPARE(runner.history.Count(), 1);
    runner.feed.WriteAnswered(QStringLiteral("T1"), answered);
    // A second reply for the same write changes nothing more.
    runner.feed.WriteAnswered(QStringLiteral("T1"), QStringLiteral("1"));

    QCOMPARE(runner.history.Count(), 2);
    const TEvent& write = runner.history.At(1);
    QCOMPARE(write.Type, TEventType::Skrivning);
    QCOMPARE(write.Text, text);
    QCOMPARE(write.ReplyDiffered, differed);
    QVERIFY(!runner.feed.WriteWaiting(QStringLiteral("T1")));
    // T2 was never answered, so it is still waiting.
    QVERIFY(runner.feed.WriteWaiting(QStringLiteral("T2")));
}

// A value typed while disconnected, and typed again, waits across the
// connect; its event comes at the answer, from the value before the first.
void TestEventFeed::writeWaitsForTheController() {
    ScriptRunner runner;
    runner.feed.Written(QStringLiteral("Önskad Temp"), QStringLiteral("680"),
                        QStringLiteral("700"), TWriteSource::Inmatning);
    // The second write to the same point replaces the asked value and source but keeps the first
    // old value, 680.
    runner.feed.Written(QStringLiteral("Önskad Temp"), QStringLiteral("700"),
                        QStringLiteral("750"), TWriteSource::Parameterfil);
    runner.feed.LineLost();
    runner.feed.Connected(QStringLiteral("COM3"));
    // Neither the lost line nor the connect drops the waiting write.
    QCOMPARE(runner.Events(), QStringList{"0 Ansluten till COM3"});
    // The runner never ran a connect step, so it does not count as answering: this step moves the
    // clock to 4 without reading anything.
    runner.Run({{4, "Inputs", 0}}); // the clock moves on to the answer
    runner.feed.WriteAnswered(QStringLiteral("Önskad Temp"), QStringLiteral("750"));
    QCOMPARE(runner.Events(), (QStringList{"0 Ansluten till COM3",
                                           "4 Önskad Temp: 680 → 750 (parameterfil)"}));
}

void TestEventFeed::programUpdate() {
    ScriptRunner runner;
    // Makes a Program event without any connection.
    runner.feed.ProgramUpdated(QStringLiteral("Kolvo.hex"), QStringLiteral("klart"));
    QCOMPARE(runner.history.Count(), 1);
    QCOMPARE(runner.history.At(0).Type, TEventType::Program);
    QCOMPARE(runner.history.At(0).Text, QStringLiteral("Styrprogram Kolvo.hex: klart"));
}

void TestEventFeed::alarmCaptionsAreTheWindows() {
    // The caption beside each lamp of the alarm register, read from the
    // window's form through the lamp bindings.
    QFile bindings(QStringLiteral(GLODRIK_SOURCE_DIR "/ui/window/windowbindings.h"));
    QVERIFY(bindings.open(QIODevice::ReadOnly));
    const QString bindingText = QString::fromUtf8(bindings.readAll());
    QMap<int, QString> lampOfBit;
    // Captures a single-digit bit number and the lamp name from each LarmRegister binding in the
    // header's source text.
    const QRegularExpression lamp(QStringLiteral(R"re(\{"LarmRegister", (\d), "(Led\d+)")re"));
    for (const QRegularExpressionMatch& m : lamp.globalMatch(bindingText))
        lampOfBit[m.captured(1).toInt()] = m.captured(2);
    QCOMPARE(lampOfBit.size(), 8);

    QFile form(QStringLiteral(GLODRIK_SOURCE_DIR "/ui/window/tformmain.ui"));
    QVERIFY(form.open(QIODevice::ReadOnly));
    QMap<QString, QString> captionOfLabel;
    QXmlStreamReader xml(&form);
    QString label;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // Remembers the latest widget start so that a following text property is credited to that
        // widget.
        if (xml.name() == u"widget")
            label = xml.attributes().value(QLatin1String("name")).toString();
        else if (xml.name() == u"property" &&
                 xml.attributes().value(QLatin1String("name")) == u"text" &&
                 label.startsWith(u"LabelLed")) {
            // Steps into the property's value element and takes its text as the caption.
            xml.readNextStartElement();
            captionOfLabel[label] = xml.readElementText();
        }
    }
    QVERIFY(!xml.hasError());
    for (int bit = 0; bit < 8; ++bit) {
        // Each bit's caption must equal the text of the label named "Label" plus its lamp's name.
        QCOMPARE(QString::fromUtf8(kAlarmCaptions[bit]),
                 captionOfLabel.value(QStringLiteral("Label") + lampOfBit[bit]));
    }
}
