/*
 * Tests TNotifier, which pipes each notice as a mail into an external command, for the mail it
 * builds, repeats folded within an hour, an hourly cap, and commands that fail, cannot start or
 * hang. Each notifier is built from a command line, a burner name, an hourly cap, a time-out in
 * seconds and a log callback. It can also take a clock callback, so a test can move time by hand.
 * Commands run while the event loop goes on, so results are awaited with QTRY macros. The shell
 * commands append every mail to a file, followed by a 0x1e byte, and Mails splits that file back
 * into one entry per mail.
 */
#include "tst_notifier.h"

#include "notifier.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Serves both as the mail time and as the starting clock, so the Tid line and the hour windows are
// reckoned from it.
const QDateTime kMorning(QDate(2026, 12, 14), QTime(7, 30));

// The mails a command "cat >> FILE" got, split at their subject lines.
QList<QByteArray> Mails(const QString& path) {
    // A file that was never written, as before any command ran, gives an empty list, so a count of
    // 0 can still be compared.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The separator after the last mail leaves an empty final part, which the loop drops.
    QList<QByteArray> mails;
    for (const QByteArray& part : file.readAll().split('\x1e'))
        if (!part.isEmpty())
            mails << part;
    return mails;
}

// Appends each mail to `path`, ended by a record separator.
QStringList AppendTo(const QString& path) {
    // The path is single-quoted for the shell. printf '\036' writes the octal form of the same
    // 0x1e byte that Mails splits on, so each run of the command adds one entry.
    return {QStringLiteral("/bin/sh"), QStringLiteral("-c"),
            QStringLiteral("cat >> '%1'; printf '\\036' >> '%1'").arg(path)};
}

} // namespace

void TestNotifier::mailNamesBurnerTimeAndEvent() {
    // The count 2 is expected to reappear in the body as the number of extra occurrences.
    const QByteArray mail = TNotifier::Mail(QStringLiteral("panna"), kMorning,
                                            QString::fromUtf8("Larm: Pellets Slut"), 2);
    const QList<QByteArray> lines = mail.split('\n');
    QVERIFY(lines.first().startsWith("Subject: =?UTF-8?B?"));
    // "Subject: =?UTF-8?B?" is 9 + 10 = 19 characters, so mid(19) starts at the Base64 text.
    // chopped(3) drops the closing "?=" and the "\r" that is left because the lines were split on
    // "\n" alone.
    const QByteArray encoded = lines.first().mid(19).chopped(3); // without "?=\r"
    QCOMPARE(QString::fromUtf8(QByteArray::fromBase64(encoded)),
             QString::fromUtf8("Glodrik panna: Larm: Pellets Slut"));
    QVERIFY(mail.contains("Content-Type: text/plain; charset=UTF-8\r\n"));
    QVERIFY(mail.contains("\r\n\r\n")); // the head ends
    const QString text = QString::fromUtf8(mail);
    QVERIFY(text.contains(QString::fromUtf8("Brännare: panna\r\n")));
    QVERIFY(text.contains(QStringLiteral("Tid: 2026-12-14 07:30:00\r\n")));
    QVERIFY(text.contains(QString::fromUtf8("Händelse: Larm: Pellets Slut\r\n")));
    QVERIFY(text.contains(QString::fromUtf8("inträffade 2 gång(er) till")));
}

void TestNotifier::repeatsFoldedAndTheHourCapped() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("mails"));
    QDateTime now = kMorning;
    QStringList log;
    // Allows 3 notices an hour with a 10 s time-out. The clock lambda reads `now` by reference, so
    // moving `now` moves the notifier's time.
    TNotifier notifier(
        AppendTo(path), QStringLiteral("panna"), 3, 10,
        [&log](const QString& line) { log << line; }, [&now] { return now; });
    notifier.Notify(QStringLiteral("failed_start"), QStringLiteral("Start misslyckades"));
    now = now.addSecs(600);
    // Ten minutes after its first send, the same key "failed_start" is expected to be folded, not
    // sent. The two new keys that follow use up the cap of 3.
    notifier.Notify(QStringLiteral("failed_start"), QStringLiteral("Start misslyckades"));
    notifier.Notify(QStringLiteral("alarm_lit:Uraskning"), QStringLiteral("Larm: Uraskning"));
    notifier.Notify(QStringLiteral("silent"), QStringLiteral("Styrsystemet tyst"));
    // The fourth notice of the hour is left out.
    notifier.Notify(QStringLiteral("crash"), QStringLiteral("Omstart"));
    // Sending runs a process, so QTRY_COMPARE spins the event loop until the count arrives or its
    // default 5 s pass.
    QTRY_COMPARE(notifier.Sent(), 3);
    QCOMPARE(notifier.Folded(), 1);
    QCOMPARE(notifier.Capped(), 1);
    QCOMPARE(Mails(path).size(), 3);
    // An hour after the first: the repeat goes out, telling of the one folded.
    now = kMorning.addSecs(3600);
    notifier.Notify(QStringLiteral("failed_start"), QStringLiteral("Start misslyckades"));
    QTRY_COMPARE(notifier.Sent(), 4);
    const QList<QByteArray> mails = Mails(path);
    QCOMPARE(mails.size(), 4);
    QVERIFY(QString::fromUtf8(mails.last()).contains(QString::fromUtf8("inträffade 1 gång(er)")));
    QVERIFY(!QString::fromUtf8(mails.first()).contains(QString::fromUtf8("inträffade")));
}

void TestNotifier::failingCommandsAreTold_data() {
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("told");
    // The log line is expected to name the event key and the program, and to carry the exit status
    // 3 and the stderr text.
    QTest::newRow("fails") << QStringList{"/bin/sh", "-c", "echo no route >&2; exit 3"}
                           << "notify: silent not sent: /bin/sh ended with status 3: no route";
    QTest::newRow("missing") << QStringList{"/nonexistent/msmtp"}
                             << "notify: silent not sent: /nonexistent/msmtp cannot be started";
}

void TestNotifier::failingCommandsAreTold() {
    QFETCH(QStringList, command);
    QFETCH(QString, told);
    QStringList log;
    TNotifier notifier(command, QStringLiteral("panna"), 10, 10,
                       [&log](const QString& line) { log << line; });
    notifier.Notify(QStringLiteral("silent"), QStringLiteral("Styrsystemet tyst"));
    // A failure is reported only through the log callback, so the test waits for that exact line.
    // Nothing counts as sent.
    QTRY_VERIFY(log.contains(told));
    QCOMPARE(notifier.Sent(), 0);
}

// A command that never ends is killed after its time-out, the next notice
// then goes out, and meanwhile the event loop keeps its pace.
void TestNotifier::hangingCommandIsKilledAndTheLoopRuns() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("mails"));
    const QString script = folder.filePath(QStringLiteral("notify"));
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The first call hangs, the next ones append.
    file.write(QStringLiteral("#!/bin/sh\nif [ ! -e '%1.hung' ]; then touch '%1.hung'; exec sleep "
                              "60; fi\ncat >> '%1'; printf '\\036' >> '%1'\n")
                   .arg(path)
                   .toUtf8());
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QStringList log;
    // The time-out is 1 s, and the cap of 10 leaves room for both notices.
    TNotifier notifier({script}, QStringLiteral("panna"), 10, 1,
                       [&log](const QString& line) { log << line; });
    // Counts ticks of a 10-ms timer. The final check demands at least half the ticks the elapsed
    // time allows, for example 55 in 1100 ms, so a thread blocked on the hung command would fail
    // it.
    int ticks = 0;
    QTimer pace;
    QObject::connect(&pace, &QTimer::timeout, [&ticks] { ++ticks; });
    pace.start(10);
    QElapsedTimer clock;
    clock.start();
    // The two notices are given back to back. The second is only expected to go out after the
    // first command is killed, so Sent reaches 1 no sooner than about the 1 s time-out.
    notifier.Notify(QStringLiteral("silent"), QStringLiteral("Styrsystemet tyst"));
    notifier.Notify(QStringLiteral("failed_start"), QStringLiteral("Start misslyckades"));
    QTRY_COMPARE_WITH_TIMEOUT(notifier.Sent(), 1, 5000);
    const qint64 elapsed = clock.elapsed();
    QVERIFY2(elapsed >= 900, qPrintable(QString::number(elapsed)));
    QVERIFY(log.contains(
        QStringLiteral("notify: silent: %1 still running after 1 s, killed").arg(script)));
    QVERIFY(QString::fromUtf8(Mails(path).value(0)).contains(QStringLiteral("Start misslyckades")));
    // The loop ran on while the command hung: most of its 10-ms ticks came.
    QVERIFY2(ticks >= elapsed / 10 / 2,
             qPrintable(QStringLiteral("%1 ticks in %2 ms").arg(ticks).arg(elapsed)));
}
