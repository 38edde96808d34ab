#include "tst_historyprogram.h"

#include "csvfile.h"
#include "logfile.h"
#include "logfilereader.h"
#include "programfixture.h"
#include "victoriametrics.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace {

const QString kTemp = QStringLiteral("glodrik_temp{burner=\"panna\"}");

// The temperatures of today's .Log in the archive, row by row.
QList<double> LoggedTemperatures(const ProgramFixture& f) {
    const QString path =
        f.Archive() + u'/' + QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(".Log");
    TLogFileReader reader(path, kTempLogLayout, QLocale(QLocale::Swedish, QLocale::Sweden));
    reader.ReadAll();
    QList<double> values;
    const TSeriesData& temperature = reader.Values()[0];
    for (qsizetype i = 0; i < temperature.Count(); ++i)
        values << temperature.Y(i);
    return values;
}

// The database's samples are the .Log's rows from the first on, one a
// second without a gap, each time once.
void CompareWithTheLog(const QList<TVictoriaMetrics::TSample>& samples,
                       const QList<double>& logged) {
    QVERIFY2(
        samples.size() <= logged.size(),
        qPrintable(QStringLiteral("%1 samples, %2 rows").arg(samples.size()).arg(logged.size())));
    for (qsizetype i = 0; i < samples.size(); ++i) {
        QVERIFY2(samples[i].Value == logged[i],
                 qPrintable(QStringLiteral("sample %1: %2, the log %3")
                                .arg(i)
                                .arg(samples[i].Value)
                                .arg(logged[i])));
        if (i > 0) {
            const qint64 step = samples[i].Ms - samples[i - 1].Ms;
            QVERIFY2(
                step >= 500 && step <= 1600,
                qPrintable(
                    QStringLiteral("%1 ms between samples %2 and %3").arg(step).arg(i - 1).arg(i)));
        }
    }
}

// The bridge started with its samples going to the database every second.
bool StartWithDatabase(ProgramFixture& f, const TVictoriaMetrics& database) {
    if (!f.simulator.Started())
        return false;
    f.Extra = QStringLiteral("\n[history]\nurl = %1\nbatch_seconds = 1\n").arg(database.WriteUrl());
    f.bridge.setProcessEnvironment(CounterEnvironment());
    return f.StartBridge();
}

// Two days of day files, 300 rows each, with an hour between the halves
// and a last row that is no row; the temperature of each row read.
QList<TVictoriaMetrics::TSample> WriteDayFiles(const QString& folder) {
    const QLocale swedish(QLocale::Swedish, QLocale::Sweden);
    QStringList titles;
    for (const LogLayout* layout : {&kTempLogLayout, &kStateLogLayout})
        titles << layout->Titles();
    QList<TVictoriaMetrics::TSample> expected;
    for (const QString& day : {QStringLiteral("2026-11-02"), QStringLiteral("2026-11-03")}) {
        QByteArray text = CsvHead(titles, swedish);
        const QDateTime start(QDate::fromString(day, Qt::ISODate), QTime(6, 0));
        for (int row = 0; row < 300; ++row) {
            const QDateTime when = start.addSecs(row + (row >= 150 ? 3600 : 0));
            const double temperature = 55.5 + row % 17 * 0.25;
            AppendCsvRow(
                text, when, row,
                std::array<double, 10>{temperature, 40, 1200, 87, 1, double(row % 2), 1, 1, 0, 1},
                swedish);
            expected.append({when.toMSecsSinceEpoch(), temperature});
        }
        text += "2026-11-0x 12:00:00;300;not;a;row\r\n";
        SaveWholeFile(folder + u'/' + day + QStringLiteral(".csv"), text);
    }
    return expected;
}

// Sends the day files in `folder` to the database by the bridge's import.
QString Import(const QString& folder, const TVictoriaMetrics& database, int& exitCode) {
    const QString config = folder + QStringLiteral("/bridge.conf");
    SaveWholeFile(config, QStringLiteral("[serial]\nport = COM1\n[mqtt]\nname = panna\n"
                                         "[archive]\nfolder = %1\n[history]\nurl = %2\n")
                              .arg(folder, database.WriteUrl())
                              .toUtf8());
    QProcess import;
    import.start(QStringLiteral(GLODRIK_BRIDGE_PATH),
                 {QStringLiteral("--config"), config, QStringLiteral("--import-archive"), folder});
    exitCode = import.waitForFinished(60000) ? import.exitCode() : -1;
    return QString::fromUtf8(import.readAllStandardError());
}

} // namespace

// Every measured second arrives, with the values the day file has, at the
// second it was taken, labelled with the burner's name.
void TestHistoryProgram::samplesArriveWithTheirValuesAndTimes() {
    TVictoriaMetrics database;
    QVERIFY(database.Start());
    ProgramFixture f;
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    QVERIFY(StartWithDatabase(f, database));
    QTRY_VERIFY2_WITH_TIMEOUT(database.Export(kTemp).size() >= 8, qPrintable(f.BridgeLog()), 30000);
    const QList<TVictoriaMetrics::TSample> samples = database.Export(kTemp);
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    CompareWithTheLog(samples, LoggedTemperatures(f));
    QVERIFY(samples.constFirst().Ms >= before - 1000 && samples.constLast().Ms <= after);
    // Every series of both logs, sample for sample.
    for (const char* field : {"matning", "integrator", "fotocell_intens", "termostat", "skruv",
                              "fotocell", "rotor", "spjall", "flakt"}) {
        const QString series =
            QStringLiteral("glodrik_%1{burner=\"panna\"}").arg(QLatin1StringView(field));
        QVERIFY2(database.Export(series).size() >= samples.size(), field);
    }
}

// The database killed for two minutes: the samples wait on disk and all
// arrive after, none twice, and the polling keeps its pace meanwhile.
void TestHistoryProgram::aKilledDatabaseLosesNoSample() {
    TVictoriaMetrics database;
    QVERIFY(database.Start());
    ProgramFixture f;
    QVERIFY(StartWithDatabase(f, database));
    QTRY_VERIFY2_WITH_TIMEOUT(database.Export(kTemp).size() >= 3, qPrintable(f.BridgeLog()), 30000);
    const TPollPace before = MeasurePollPace(f, 10000);
    database.Kill();
    const TPollPace during = MeasurePollPace(f, 120000);
    QString log = f.BridgeLog();
    QVERIFY2(log.contains(QStringLiteral("cannot be reached")), qPrintable(log));
    QVERIFY(database.Start());
    // Drained: the database has all but the last few seconds' rows.
    QTRY_VERIFY2_WITH_TIMEOUT(database.Export(kTemp).size() >= LoggedTemperatures(f).size() - 3,
                              qPrintable(log += f.BridgeLog()), 30000);
    const QList<TVictoriaMetrics::TSample> samples = database.Export(kTemp);
    QVERIFY(samples.size() > 120);
    CompareWithTheLog(samples, LoggedTemperatures(f));
    // (A request the database took may have ended in an error while it
    // started: then the next batch tells it, and the samples came twice.)
    QTRY_VERIFY2_WITH_TIMEOUT(
        (log += f.BridgeLog()).contains(QStringLiteral("the database answers again")),
        qPrintable(log), 20000);
    qInfo("replies a second: %.1f before, %.1f while the database was away (%.2f); the longest "
          "wait %.0f ms; %lld samples",
          before.PerSecond, during.PerSecond, during.PerSecond / before.PerSecond,
          1000 * during.LongestGap, static_cast<long long>(samples.size()));
    QVERIFY2(during.LongestGap < 1.0, qPrintable(QString::number(during.LongestGap)));
}

// Two days of an archive, one with a row that is no row: sent twice, every
// readable row is in the database once, at its second, with its values.
void TestHistoryProgram::anArchiveImportedTwiceIsThereOnce() {
    TVictoriaMetrics database;
    QVERIFY(database.Start());
    QTemporaryDir folder;
    const QList<TVictoriaMetrics::TSample> expected = WriteDayFiles(folder.path());
    // Not a day file: left alone.
    SaveWholeFile(folder.filePath(QStringLiteral("notes.csv")), "1;2;3\n");

    for (int run = 1; run <= 2; ++run) {
        int exitCode = -1;
        const QString log = Import(folder.path(), database, exitCode);
        QVERIFY2(exitCode == 0, qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("600 rows of 2 days sent")) &&
                     log.contains(QStringLiteral("2 rows left out")) &&
                     log.contains(QStringLiteral("2026-11-03.csv:302: not a row")),
                 qPrintable(log));
    }
    const QList<TVictoriaMetrics::TSample> samples = database.Export(kTemp);
    QCOMPARE(samples.size(), expected.size());
    for (qsizetype i = 0; i < samples.size(); ++i) {
        QCOMPARE(samples[i].Ms, expected[i].Ms);
        QCOMPARE(samples[i].Value, expected[i].Value);
    }
    QCOMPARE(database.Export(QStringLiteral("glodrik_skruv{burner=\"panna\"}")).size(), 600);

    // Without a database to send to, nothing starts.
    const QString config = folder.filePath(QStringLiteral("bridge.conf"));
    SaveWholeFile(config, "[serial]\nport = COM1\n");
    QProcess refused;
    refused.start(
        QStringLiteral(GLODRIK_BRIDGE_PATH),
        {QStringLiteral("--config"), config, QStringLiteral("--import-archive"), folder.path()});
    QVERIFY(refused.waitForFinished(10000));
    QCOMPARE(refused.exitCode(), 2);
    QVERIFY(refused.readAllStandardError().contains("[history] url is not set"));
}

// The Grafana dashboard's queries, each run against the database with data
// imported: every one finds the burner's series.
void TestHistoryProgram::dashboardQueriesFindTheSeries() {
    TVictoriaMetrics database;
    QVERIFY(database.Start());
    QTemporaryDir folder;
    const QList<TVictoriaMetrics::TSample> imported = WriteDayFiles(folder.path());
    int exitCode = -1;
    const QString log = Import(folder.path(), database, exitCode);
    QVERIFY2(exitCode == 0, qPrintable(log));

    const QJsonObject dashboard =
        QJsonDocument::fromJson(
            FileBytes(QStringLiteral(GLODRIK_SOURCE_DIR "/docs/grafana/glodrik-dashboard.json")))
            .object();
    // The burner variable's query: its label's values.
    const QJsonObject variable = dashboard[u"templating"][u"list"].toArray().first().toObject();
    QCOMPARE(variable[u"definition"].toString(),
             QStringLiteral("label_values(glodrik_temp, burner)"));
    QVERIFY(database.Get(QStringLiteral("/api/v1/label/burner/values")).contains("\"panna\""));

    // The dashboard's, and the guide's query for vmui that has no twin there.
    QStringList exprs{QStringLiteral(
        "{__name__=~\"glodrik_(temp|matning|integrator|fotocell_intens)\", burner=\"$burner\"}")};
    for (const QJsonValue& panel : dashboard[u"panels"].toArray())
        for (const QJsonValue& target : panel[u"targets"].toArray())
            exprs << target[u"expr"].toString();
    QCOMPARE(exprs.size(), 13);
    for (QString expr : std::as_const(exprs)) {
        expr.replace(QStringLiteral("$burner"), QStringLiteral("panna"));
        // Encoded whole: a '+' left as it is would be read as a blank.
        const QString query = QStringLiteral("query=") +
                              QString::fromLatin1(QUrl::toPercentEncoding(expr)) +
                              QStringLiteral("&start=%1&end=%2&step=60")
                                  .arg(imported.constFirst().Ms / 1000)
                                  .arg(imported.constLast().Ms / 1000 + 3600);
        const QJsonObject answer =
            QJsonDocument::fromJson(database.Get(QStringLiteral("/api/v1/query_range?") + query))
                .object();
        const QJsonArray result = answer[u"data"][u"result"].toArray();
        QVERIFY2(answer[u"status"].toString() == u"success" && !result.isEmpty() &&
                     !result.first()[u"values"].toArray().isEmpty(),
                 qPrintable(expr + QStringLiteral(": ") +
                            QString::fromUtf8(QJsonDocument(answer).toJson())));
    }
}
