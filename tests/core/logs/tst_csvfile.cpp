#include "tst_csvfile.h"

#include "coresupport.h"
#include "csvfile.h"
#include "eventcsv.h"
#include "logfile.h"
#include "logseries.h"
#include "sampletimes.h"

#include <QTemporaryDir>
#include <QTest>

// Titles holding the separator of either locale, quotes and a line break
// come back whole through a real CSV reader, and so do the numbers.
void TestCsvFile::fieldsThatNeedItAreQuoted_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QByteArray>("header");
    QTest::newRow("Swedish") << "sv"
                             << QByteArray(
                                    "Tid;Sekund;\"Temp; \"\"inne\"\"\";\"Rad\r\ntvå\";a,b\r\n");
    QTest::newRow("point") << "en"
                           << QByteArray(
                                  "Tid,Sekund,\"Temp; \"\"inne\"\"\",\"Rad\r\ntvå\",\"a,b\"\r\n");
}

void TestCsvFile::fieldsThatNeedItAreQuoted() {
    QFETCH(QString, locale);
    QFETCH(QByteArray, header);
    if (!HavePython())
        QSKIP("python3 is not installed");
    const QLocale shown = LocaleNamed(locale);
    TLogSeriesList logs;
    const QStringList titles = {QStringLiteral("Temp; \"inne\""), QString::fromUtf8("Rad\r\ntvå"),
                                QStringLiteral("a,b")};
    QList<TLogSeries*> series;
    for (const QString& title : titles)
        series << &logs.Add(title);
    const QList<QList<double>> rows = {{612.25, -1, 1e-7}, {0.5, 1234567, -0.125}};
    for (const QList<double>& row : rows)
        for (int i = 0; i < 3; ++i)
            series[i]->AddY(row[i]);
    TSampleTimes times;
    times.Set(1, QDateTime(QDate(2026, 12, 12), QTime(9, 5, 0)));

    const QByteArray text = LogCsvText(series, times, shown);

    // The header's quoting, byte for byte: the locale's separator, quotes
    // and line breaks need it.
    QVERIFY(text.startsWith("\xEF\xBB\xBF" + header));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("udda.csv"));
    SaveWholeFile(path, text);
    const QString point = locale == QLatin1String("sv") ? QStringLiteral(",") : QStringLiteral(".");
    using Rows = QList<QStringList>;
    QCOMPARE(
        ReadCsvWithPython(path, CsvSeparator(shown)),
        (Rows{QStringList{"Tid", "Sekund"} + titles,
              {"", "0", "612" + point + "25", "-1", "1E-7"},
              {"2026-12-12 09:05:00", "1", "0" + point + "5", "1234567", "-0" + point + "125"}}));
}

// An event's text (read from any log file) or a title that starts like a
// formula reaches the spreadsheet as text; negative numbers stay numbers.
void TestCsvFile::textThatAFormulaWouldRunIsNeutralised_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("field"); // as the Swedish file holds it

    QTest::newRow("link") << "=HYPERLINK(\"http://x\")" << QByteArray("\"'=HYPERLINK(\"\"http://x\"\")\"");
    QTest::newRow("plus") << "+1+1" << QByteArray("'+1+1");
    QTest::newRow("minus") << "-2+3" << QByteArray("'-2+3");
    QTest::newRow("at") << "@SUM(A1)" << QByteArray("'@SUM(A1)");
    QTest::newRow("tab") << "\t=1" << QByteArray("'\t=1");
    QTest::newRow("carriage return") << "\r=1" << QByteArray("\"'\r=1\"");
    QTest::newRow("plain") << "Larm: Maxtemperatur" << QByteArray("Larm: Maxtemperatur");
    QTest::newRow("formula later") << "a=1" << QByteArray("a=1");
}

void TestCsvFile::textThatAFormulaWouldRunIsNeutralised() {
    QFETCH(QString, text);
    QFETCH(QByteArray, field);
    const QLocale swedish = SwedishLocale();

    TEvent event;
    event.Time = QDateTime(QDate(2026, 12, 13), QTime(3, 0, 0));
    event.Type = TEventType::Larm;
    event.Text = text;
    const QByteArray events = EventCsvText({event}, swedish);
    QVERIFY2(events.endsWith("2026-12-13 03:00:00;Larm;" + field + "\r\n"), events.constData());

    TLogSeriesList logs;
    TLogSeries& series = logs.Add(text);
    series.AddY(-1.5);
    TSampleTimes times;
    const QByteArray log = LogCsvText({&series}, times, swedish);
    QVERIFY2(log.startsWith("\xEF\xBB\xBFTid;Sekund;" + field + "\r\n"), log.constData());
    QVERIFY2(log.endsWith(";0;-1,5\r\n"), log.constData()); // a number stays a number
}
