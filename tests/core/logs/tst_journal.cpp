#include "tst_journal.h"

#include "coresupport.h"
#include "logfile.h"
#include "sampletimes.h"
#include "tlogjournal.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTest>

namespace {

// The number of a process that has ended (and been reaped).
qint64 EndedProcess() {
    QProcess process;
    process.start(QStringLiteral("true"), {});
    process.waitForFinished();
    return process.processId() ? process.processId() : 999'999;
}

} // namespace

void TestJournal::journalGrowsRowByRowAsALogFile() {
    StateFolderScope state;
    const QStringList head = {"!;Datum:x", "#fri text"};
    const QStringList start = head + QStringList{"612;45;-12;35"};
    QString path;
    {
        TJournalOwner owner;
        TLogJournal journal(owner, QStringLiteral("Log"));
        QVERIFY(!journal.Exists());
        QCOMPARE(state.Files(), QStringList()); // nothing on disk before the first sample

        journal.Write(head, {"612;45;-12;35"});
        path = journal.Path();
        QCOMPARE(QFileInfo(path).absolutePath(), state.JournalFolder());
        const QString base = QFileInfo(path).completeBaseName();
        QCOMPARE(state.Files(), (QStringList{base + ".Log", base + ".lock"}));
        // The lock names this process.
        QCOMPARE(FileBytes(state.JournalFolder() + u'/' + base + ".lock").split('\n').first(),
                 QByteArray::number(QCoreApplication::applicationPid()));

        journal.Append(QStringLiteral("613;45;-10;35"));
        journal.Append(QStringLiteral("614;46;-9;30"));
        // Every row is on disk at once, in the format of a log file.
        QCOMPARE(FileBytes(path),
                 LogFileText(start + QStringList{"613;45;-10;35", "614;46;-9;30"}));
        QCOMPARE(ReadLogFileLines(path).size(), 5);

        // A new head (the free text changed): the rows on disk stay.
        journal.ReplaceHead({"!;Datum:z", "#ny", "#text"});
        journal.Append(QStringLiteral("615;46;-8;30"));
        QCOMPARE(FileBytes(path), LogFileText({"!;Datum:z", "#ny", "#text", "612;45;-12;35",
                                               "613;45;-10;35", "614;46;-9;30", "615;46;-8;30"}));

        // Written anew: the whole log replaces the rows.
        journal.Write({"!;Datum:y"}, {"1;2;3;4"});
        journal.Append(QStringLiteral("5;6;7;8"));
        QCOMPARE(FileBytes(path), LogFileText({"!;Datum:y", "1;2;3;4", "5;6;7;8"}));
        journal.ReplaceHead({});
        QCOMPARE(FileBytes(path), LogFileText({"1;2;3;4", "5;6;7;8"}));
        QCOMPARE(LeftJournals(state.JournalFolder()).size(), 0); // ours, and we run
    }
    // A clean end takes the journal and the lock.
    QCOMPARE(state.Files(), QStringList());
}

void TestJournal::leftJournalsAreThoseOfEndedPrograms() {
    StateFolderScope state;
    TJournalOwner running;
    TLogJournal ours(running, QStringLiteral("Seq"));
    ours.Write({}, {"1;0;1;0;1;0"});
    const QString folder = state.JournalFolder();
    const QString ended = QString::number(EndedProcess());
    // A program that was killed: its lock names a process that is gone.
    const QString killed = folder + QStringLiteral("/glodrik-%1-1").arg(ended);
    WriteFile(killed + ".lock",
              ended.toLatin1() + "\nglodrik\n" + QSysInfo::machineHostName().toLatin1() + "\n");
    WriteFile(killed + ".Log", "!;Datum:x\r\n#text\r\n600;1;2;3\r\n601;1;2;3\r\n");
    WriteFile(killed + ".Seq", "1;0;1;0;1;0\r\n");
    {
        QFile older(killed + ".Seq");
        QVERIFY(older.open(QIODevice::ReadWrite));
        QVERIFY(older.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                  QFileDevice::FileModificationTime));
    }
    // A journal whose lock went: also left.
    WriteFile(folder + "/glodrik-77-3.Log", "1;2;3;4\r\n\r\n");
    // Not a journal at all.
    WriteFile(folder + "/Temperaturlogg 2026-01-01 10.00.00.Log", "1;2;3;4\r\n");

    const QList<TLeftJournal> left = LeftJournals(folder);

    QStringList found;
    for (const TLeftJournal& one : left)
        found << QFileInfo(one.Path).fileName() + u' ' + one.Extension + u' ' +
                     QString::number(one.Rows);
    // Oldest first; this program's own journal is not among them.
    QCOMPARE(found.size(), 3);
    QCOMPARE(found.first(), QStringLiteral("glodrik-%1-1.Seq Seq 1").arg(ended));
    QVERIFY(found.contains(QStringLiteral("glodrik-%1-1.Log Log 2").arg(ended)));
    QVERIFY(found.contains(QStringLiteral("glodrik-77-3.Log Log 1")));
    QVERIFY(!QFileInfo::exists(killed + ".lock")); // the stale lock went
    QVERIFY(QFileInfo::exists(ours.Path()));
}

void TestJournal::keptJournalGetsTheLogsName() {
    StateFolderScope state;
    QDir().mkpath(state.JournalFolder());
    const QDateTime when(QDate(2026, 12, 12), QTime(15, 50, 10));
    QStringList kept;
    for (const char* name : {"glodrik-5-1.Log", "glodrik-6-1.Log", "glodrik-5-1.Seq"}) {
        const QString path = state.JournalFolder() + u'/' + QLatin1String(name);
        WriteFile(path, "1;2;3;4\r\n");
        kept << QFileInfo(KeepLeftJournal({path, QFileInfo(path).suffix(), when, 1})).fileName();
        QVERIFY(!QFileInfo::exists(path));
    }
    QCOMPARE(kept, (QStringList{"Temperaturlogg 2026-12-12 15.50.10.Log",
                                "Temperaturlogg 2026-12-12 15.50.10 (2).Log",
                                "Sekvenslogg 2026-12-12 15.50.10.Seq"}));
    QCOMPARE(LeftJournals(state.JournalFolder()).size(), 0); // kept files are not offered again
}

void TestJournal::sampleTimesByIndex() {
    TSampleTimes times;
    const QDateTime start(QDate(2026, 12, 12), QTime(23, 59, 58));
    times.Set(2, start); // samples 0 and 1 came from a file
    times.Set(3, start.addSecs(3));
    times.Set(5, start.addDays(400)); // a long run; 4 never set
    QCOMPARE(times.At(0), std::nullopt);
    QCOMPARE(times.At(1), std::nullopt);
    QCOMPARE(times.At(2), std::optional<QDateTime>(start));
    QCOMPARE(times.At(3), std::optional<QDateTime>(start.addSecs(3)));
    QCOMPARE(times.At(4), std::nullopt);
    QCOMPARE(times.At(5), std::optional<QDateTime>(start.addDays(400)));
    QCOMPARE(times.At(6), std::nullopt);
    times.Clear();
    QCOMPARE(times.At(2), std::nullopt);
    times.Set(0, start.addSecs(-10)); // a new first sample sets the base anew
    QCOMPARE(times.At(0), std::optional<QDateTime>(start.addSecs(-10)));
}
