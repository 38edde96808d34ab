#include "tst_diagnostics.h"

#include "burnerstatistics.h"
#include "diagnostics.h"
#include "eventfeed.h"
#include "eventhistory.h"
#include "eventkinds.h"

#include <QTest>

using namespace std::chrono_literals;

void TestDiagnostics::ratesAndCountsOfTheLastHour() {
    const TDiagnostics::TClock::time_point start{};
    TDiagnostics diagnostics(start);
    QCOMPARE(diagnostics.LastReplyAge(), std::nullopt);
    // 180 replies a second, a time-out every minute and a bad reply every
    // ten, for two hours; the last reply came half a second before each tick.
    for (int second = 1; second <= 7200; ++second) {
        const auto now = start + std::chrono::seconds(second);
        diagnostics.Tick(now, quint64(second) * 180, quint64(second / 60), quint64(second / 600),
                         now - 500ms);
        if (second == 1800) {
            QCOMPARE(diagnostics.TimeOutsLastHour(), quint64(30)); // since the start
            QCOMPARE(diagnostics.BadRepliesLastHour(), quint64(3));
        }
    }
    QCOMPARE(diagnostics.RepliesPerSecond(), 180.0);
    QCOMPARE(diagnostics.TimeOutsLastHour(), quint64(60));
    QCOMPARE(diagnostics.BadRepliesLastHour(), quint64(6));
    QCOMPARE(diagnostics.LastReplyAge(), 0.5);
    QCOMPARE(diagnostics.UptimeSeconds(), 7200.0);
    // Silent: no reply for 20 s, none counted.
    for (int second = 7201; second <= 7220; ++second)
        diagnostics.Tick(start + std::chrono::seconds(second), 7200 * 180, 120, 12,
                         start + 7200s - 500ms);
    QCOMPARE(diagnostics.RepliesPerSecond(), 0.0);
    QCOMPARE(diagnostics.LastReplyAge(), 20.5);
}

// The feed's own events, as it makes them, each of its kind.
void TestDiagnostics::eventsOfTheFeedHaveTheirKinds() {
    TEventHistory history;
    TBurnerStatistics statistics;
    QDateTime now(QDate(2026, 12, 14), QTime(8, 0));
    TEventFeed feed(history, statistics, [&now] { return now; });
    QStringList kinds;
    history.OnAdded = [&kinds](const TEvent& event, qsizetype) { kinds << EventKinds::Of(event); };
    feed.Connected(QStringLiteral("COM1"));
    feed.Read(u"LarmRegister", 0x04); // lit when the link began
    feed.Read(u"LarmCounter", 3);
    now = now.addSecs(5);
    feed.Read(u"LarmRegister", 0x01);
    feed.Read(u"LarmCounter", 4);
    feed.SilenceBegun();
    feed.SilenceEnded();
    feed.Written(QStringLiteral("TempSet"), QStringLiteral("70"), QStringLiteral("72"),
                 TWriteSource::Inmatning);
    feed.WriteAnswered(QStringLiteral("TempSet"), QStringLiteral("72"));
    feed.ProgramUpdated(QStringLiteral("kolvo.hex"), QStringLiteral("klart"));
    feed.LineLost();
    feed.Connected(QStringLiteral("COM1"));
    feed.SwitchedOff();
    QCOMPARE(kinds,
             (QStringList{"connected", "alarm_lit", "alarm_lit", "alarm_cleared", "alarm_counter",
                          "controller_silent", "controller_answers", "write", "program_update",
                          "line_lost", "connected", "disconnected"}));
    for (const QString& kind : std::as_const(kinds))
        QVERIFY2(EventKinds::All().contains(kind), qPrintable(kind));
}

// The burner watch's texts (its own tests make them from the signals).
void TestDiagnostics::burnerEventsHaveTheirKinds_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kind");
    QTest::newRow("start") << QString::fromUtf8("Start påbörjad") << "start";
    QTest::newRow("failed") << QString::fromUtf8("Start misslyckades") << "failed_start";
    QTest::newRow("flame") << QString::fromUtf8("Låga efter 42 s") << "ignition";
    QTest::newRow("warm") << QString::fromUtf8("Varmstart: lågan brann redan") << "ignition";
    QTest::newRow("lost") << QString::fromUtf8("Lågan slocknade") << "flame_lost";
    QTest::newRow("stopped") << QString::fromUtf8("Brännaren stoppad") << "stopped";
    QTest::newRow("unknown") << QString::fromUtf8("Något annat") << "other";
}

void TestDiagnostics::burnerEventsHaveTheirKinds() {
    QFETCH(QString, text);
    QFETCH(QString, kind);
    TEvent event;
    event.Type = TEventType::Brannare;
    event.Text = text;
    QCOMPARE(EventKinds::Of(event), kind);
    QVERIFY(EventKinds::All().contains(kind));
}
