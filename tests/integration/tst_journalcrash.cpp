#include "tst_journalcrash.h"

#include "kolvosim.h"
#include "testpty.h"
#include "testsupport.h"

#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <csignal>

namespace {

constexpr int kCom = 45;

// The lines a process wrote so far that begin with `prefix`, without it.
QStringList LinesOf(const QByteArray& output, const QString& prefix) {
    QStringList lines;
    for (const QByteArray& line : output.split('\n')) {
        const QString text = QString::fromUtf8(line);
        if (text.startsWith(prefix))
            lines << text.mid(prefix.size());
    }
    return lines;
}

} // namespace

// The program records both logs from kolvo-sim and is killed with SIGKILL:
// started again, it offers both logs back, and "Ja" brings every sample up
// to the last tick it finished.
void TestJournalCrash::killedProgramsLogsComeBack() {
    ComLinkFolderScope links;
    StateFolderScope state;
    TKolvoSim simulator;
    QVERIFY(simulator.Start(kCom));

    // The program in Swedish, as its users run it.
    QProcessEnvironment swedish = QProcessEnvironment::systemEnvironment();
    swedish.insert(QStringLiteral("LC_ALL"), QStringLiteral("sv_SE.UTF-8"));
    QProcess recording;
    recording.setProcessEnvironment(swedish);
    recording.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    recording.start(QStringLiteral(GLODRIK_DRIVER_PATH),
                    {QStringLiteral("record"), QString::number(kCom)});
    QVERIFY(recording.waitForStarted());
    QByteArray output;
    QTRY_VERIFY_WITH_TIMEOUT((output += recording.readAllStandardOutput()).count("tick ") >= 5,
                             30000);
    ::kill(pid_t(recording.processId()), SIGKILL);
    QVERIFY(recording.waitForFinished(5000));
    QCOMPARE(recording.exitStatus(), QProcess::CrashExit);
    output += recording.readAllStandardOutput();
    QStringList temp;
    QStringList seq;
    for (const QString& tick : LinesOf(output, QStringLiteral("tick "))) {
        temp << tick.section(u'|', 0, 0);
        seq << tick.section(u'|', 1, 1);
    }
    QVERIFY(temp.size() >= 5);
    // Its journals and its lock are left behind.
    QCOMPARE(state.Files().size(), 3);

    QProcess restoring;
    restoring.setProcessEnvironment(swedish);
    restoring.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    restoring.start(QStringLiteral(GLODRIK_DRIVER_PATH),
                    {QStringLiteral("restore"), QStringLiteral("2")});
    QVERIFY(restoring.waitForFinished(30000));
    QCOMPARE(restoring.exitStatus(), QProcess::NormalExit);
    QCOMPARE(restoring.exitCode(), 0);
    const QByteArray restored = restoring.readAllStandardOutput();
    const QStringList restoredTemp = LinesOf(restored, QStringLiteral("temp "));
    const QStringList restoredSeq = LinesOf(restored, QStringLiteral("seq "));
    // Every sample of a finished tick, and at most the one being taken at the kill.
    QCOMPARE(restoredTemp.mid(0, temp.size()), temp);
    QCOMPARE(restoredSeq.mid(0, seq.size()), seq);
    QVERIFY(restoredTemp.size() - temp.size() <= 1);
    QVERIFY(restoredSeq.size() - seq.size() <= 1);

    static const QRegularExpression question(QString::fromUtf8(
        "^Glodrik avslutades utan att loggen sparades\\. Återställa loggen från "
        "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\((\\d+) värden\\)\\? \\[Ja\\]$"));
    QList<qsizetype> counts;
    for (const QString& asked : LinesOf(restored, QStringLiteral("question "))) {
        const QRegularExpressionMatch match = question.match(asked);
        QVERIFY2(match.hasMatch(), qPrintable(asked));
        counts << match.captured(1).toLongLong();
    }
    std::sort(counts.begin(), counts.end());
    QList<qsizetype> expected{restoredTemp.size(), restoredSeq.size()};
    std::sort(expected.begin(), expected.end());
    QCOMPARE(counts, expected);
    // The restored logs were journaled again and left with the clean end.
    QCOMPARE(state.Files(), QStringList());

    QVERIFY(simulator.Stop());
}
