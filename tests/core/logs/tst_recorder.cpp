#include "tst_recorder.h"

#include "coresupport.h"
#include "logfile.h"
#include "logrecorder.h"
#include "logseries.h"
#include "tlogjournal.h"

#include <QTest>

// Each row: what happens between the ticks, and the journal's lines after
// the last tick.
void TestRecorder::ticksReachTheJournal_data() {
    QTest::addColumn<QString>("story");
    QTest::addColumn<QStringList>("journal");
    QTest::newRow("rows appended")
        << "tick tick tick" << QStringList{"!h", "#a", "1;10", "2;20", "3;30"};
    // As rows of a file that lacked fields leave them: a row then is not the
    // last values, so the whole log goes, rows up to the shortest series.
    QTest::newRow("unequal series written whole")
        << "tick tick uneven tick" << QStringList{"!h", "#a", "1;10", "2;20", "99;30"};
    QTest::newRow("a new head before the rows")
        << "tick tick memo tick" << QStringList{"!h", "#b", "1;10", "2;20", "3;30"};
    // Saved, the journal went; the next tick starts it as the saved file.
    QTest::newRow("the saved file taken over")
        << "tick tick save tick" << QStringList{"!h", "#a", "1;10", "2;20", "saved", "3;30"};
}

void TestRecorder::ticksReachTheJournal() {
    QFETCH(QString, story);
    QFETCH(QStringList, journal);
    StateFolderScope state;
    TJournalOwner owner;
    TLogJournal file(owner, QStringLiteral("Log"));
    TLogSeriesList logs;
    TLogSeries& first = logs.Add(QStringLiteral("A"));
    TLogSeries& second = logs.Add(QStringLiteral("B"));
    QString memo = QStringLiteral("a");
    TLogRecorder recorder(file, logs.Series(), [&memo] {
        return QStringList{QStringLiteral("!h"), QStringLiteral("#") + memo};
    });
    int reported = 0;
    recorder.OnError = [&reported](const std::exception&) { ++reported; };
    QTemporaryDir folder;
    int n = 0;
    for (const QString& step : story.split(u' ')) {
        if (step == QLatin1String("tick")) {
            ++n;
            first.AddY(n);
            second.AddY(10 * n);
            recorder.Tick();
        } else if (step == QLatin1String("uneven")) {
            first.AddY(99); // a value of one series alone
        } else if (step == QLatin1String("memo")) {
            memo = QStringLiteral("b");
            recorder.HeadChanged();
        } else if (step == QLatin1String("save")) {
            // A saved file with a line of its own, to see it taken over as it is.
            const QString path = folder.filePath(QStringLiteral("sparad.Log"));
            const QStringList head{QStringLiteral("!h"), QStringLiteral("#a")};
            SaveLogFile(path, head + QStringList{"1;10", "2;20", "saved"});
            file.Remove();
            recorder.Saved(path, LogFileText(head).size());
        }
    }
    QCOMPARE(ReadLogFileLines(file.Path()), journal);
    QCOMPARE(reported, 0);
}
