#include "tst_burnersim.h"

#include "burnermodel.h"
#include "eventfeed.h"
#include "pointtable.h"

#include <QTest>

#include <cmath>

namespace {

const QDateTime kBase(QDate(2024, 3, 5), QTime(9, 0, 0));
constexpr qint64 kReadMs = 10; // one request and its reply at 19200 baud, about

// The simulator's burner polled as the program polls it: the continuously
// scanned points of the point table, one read every kReadMs, each value fed
// to the events as the point list hands it on.
struct PolledBurner {
    explicit PolledBurner(const ModelSettings& settings)
        : model(registers, settings), feed(history, statistics, [this] { return Now(); }) {
        for (const PointRow& row : kPointTable) {
            if (row.Scan == ScanMode::On)
                scanned.append(&row);
        }
        feed.Connected(QStringLiteral("COM3"));
    }

    QDateTime Now() const { return kBase.addMSecs(ms); }
    double Seconds() const { return ms / 1000.0; }

    void ReadOne() {
        const PointRow& row = *scanned[next++ % scanned.size()];
        feed.Read(QString::fromUtf8(row.Title), registers.Value(row.MsgCode));
        model.Advance(kReadMs / 1000.0);
        ms += kReadMs;
        if (registers.Value(Reg::Out1) & Bit::Skruv)
            modelScrewSeconds += kReadMs / 1000.0;
        if (model.Flame() && !flameAt)
            flameAt = Seconds();
        if (model.State() != lastState) {
            lastState = model.State();
            stateAt[lastState] = Seconds();
            ++stateEntries[lastState];
        }
    }

    // Polls until the model is in `state`, at most `limit` seconds more.
    bool PollUntil(int state, double limit) {
        const double end = Seconds() + limit;
        while (model.State() != state && Seconds() < end)
            ReadOne();
        return model.State() == state;
    }

    void PollFor(double seconds) {
        const double end = Seconds() + seconds;
        while (Seconds() < end)
            ReadOne();
    }

    // The burner's events as "<text>", and the time of the first with a text.
    QStringList BurnerEvents() const {
        QStringList texts;
        for (qsizetype i = 0; i < history.Count(); ++i) {
            if (history.At(i).Type == TEventType::Brannare)
                texts << history.At(i).Text;
        }
        return texts;
    }
    double TimeOf(const QString& textStart) const {
        for (qsizetype i = 0; i < history.Count(); ++i) {
            if (history.At(i).Text.startsWith(textStart))
                return kBase.msecsTo(history.At(i).Time) / 1000.0;
        }
        return -1;
    }

    Registers registers;
    BurnerModel model;
    TEventHistory history;
    TBurnerStatistics statistics;
    TEventFeed feed;
    QList<const PointRow*> scanned;
    qsizetype next = 0;
    qint64 ms = 0;
    double modelScrewSeconds = 0;
    std::optional<double> flameAt;
    int lastState = MainState::Standby;
    QMap<int, double> stateAt;
    QMap<int, int> stateEntries;
};

// A seed whose first start gives a flame (one start in ten is a dud).
PolledBurner* IgnitingBurner() {
    for (quint32 seed = 1; seed < 50; ++seed) {
        ModelSettings settings;
        settings.seed = seed;
        settings.demand = Demand::Off;
        auto* burner = new PolledBurner(settings);
        burner->PollFor(3);
        burner->model.SetDemand(Demand::On);
        if (burner->PollUntil(MainState::Running, 600) &&
            burner->stateEntries.value(MainState::RestartWait) == 0)
            return burner;
        delete burner;
    }
    return nullptr;
}

} // namespace

void TestBurnerSimulation::startAndStopAgreeWithTheModel() {
    std::unique_ptr<PolledBurner> burner(IgnitingBurner());
    QVERIFY(burner);
    const double startAt = burner->stateAt.value(MainState::StartDose);
    burner->PollFor(300);
    burner->model.SetDemand(Demand::Off);
    QVERIFY(burner->PollUntil(MainState::Standby, 600));
    burner->PollFor(2);

    QCOMPARE(burner->BurnerEvents().size(), 3);
    QCOMPARE(burner->BurnerEvents()[0], QString::fromUtf8("Start påbörjad"));
    QVERIFY(burner->BurnerEvents()[1].startsWith(QString::fromUtf8("Låga efter ")));
    QCOMPARE(burner->BurnerEvents()[2], QString::fromUtf8("Brännaren stoppad"));

    // Seen within a round of the poll of when the model did it; the flame
    // no later than the controller's own filter saw it.
    const double round = burner->scanned.size() * kReadMs / 1000.0;
    const double seenStart = burner->TimeOf(QString::fromUtf8("Start påbörjad"));
    QVERIFY2(seenStart >= startAt && seenStart <= startAt + round,
             qPrintable(QString::number(seenStart)));
    const double seenFlame = burner->TimeOf(QString::fromUtf8("Låga efter"));
    QVERIFY(burner->flameAt);
    QVERIFY(seenFlame >= *burner->flameAt);
    QVERIFY(seenFlame <= burner->stateAt.value(MainState::FlameSeen) + round);
    const double seenStop = burner->TimeOf(QString::fromUtf8("Brännaren stoppad"));
    const double stoppedAt = burner->stateAt.value(MainState::Standby);
    QVERIFY(seenStop >= stoppedAt && seenStop <= stoppedAt + round);

    const TBurnerFigures& total = burner->statistics.Total();
    QCOMPARE(total.Starts, 1);
    QCOMPARE(total.Ignitions, 1);
    QCOMPARE(total.FailedStarts, 0);
    const double ignition = seenFlame - seenStart;
    QVERIFY(std::abs(total.LongestIgnition - ignition) <= 2 * round);
    // Burning from the flame to the after-run.
    const double burned = burner->stateAt.value(MainState::AfterRun) - seenFlame;
    QVERIFY2(std::abs(total.BurnSeconds - burned) <= 2 * round,
             qPrintable(QStringLiteral("%1 / %2").arg(total.BurnSeconds).arg(burned)));
    // The screw as read against the screw as it ran: the start dose and
    // some dozens of feed pulses.
    QVERIFY2(std::abs(total.ScrewSeconds - burner->modelScrewSeconds) <=
                 0.05 * burner->modelScrewSeconds + 1,
             qPrintable(
                 QStringLiteral("%1 / %2").arg(total.ScrewSeconds).arg(burner->modelScrewSeconds)));
}

void TestBurnerSimulation::startsWithoutFlameAgreeWithTheModel() {
    // No flame ever: the controller tries three times, then its start alarm
    // stops the burner.
    ModelSettings settings;
    settings.demand = Demand::Off;
    settings.noFlame = true;
    PolledBurner burner(settings);
    burner.PollFor(3);
    burner.model.SetDemand(Demand::On);
    QVERIFY(burner.PollUntil(MainState::Alarm, 1500));
    burner.PollFor(5);

    const QString start = QString::fromUtf8("Start påbörjad");
    const QString failed = QString::fromUtf8("Start misslyckades");
    QCOMPARE(burner.BurnerEvents(), (QStringList{start, failed, start, failed, start, failed,
                                                 QString::fromUtf8("Brännaren stoppad")}));
    QCOMPARE(burner.stateEntries.value(MainState::StartDose), 3);
    QVERIFY(burner.TimeOf(QString::fromUtf8("Larm: IngenLågaDet.")) > 0);

    const TBurnerFigures& total = burner.statistics.Total();
    QCOMPARE(total.Starts, 3);
    QCOMPARE(total.FailedStarts, 3);
    QCOMPARE(total.Ignitions, 0);
    QCOMPARE(total.BurnSeconds, 0.0);
    QVERIFY2(std::abs(total.ScrewSeconds - burner.modelScrewSeconds) <= 0.5,
             qPrintable(
                 QStringLiteral("%1 / %2").arg(total.ScrewSeconds).arg(burner.modelScrewSeconds)));
}
