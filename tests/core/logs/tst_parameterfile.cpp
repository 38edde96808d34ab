#include "tst_parameterfile.h"

#include "ansitext.h"
#include "coresupport.h"
#include "inifile.h"
#include "logfile.h"
#include "numbertext.h"
#include "parameterfile.h"
#include "parameterfilecases.h"
#include "parameterreview.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <optional>

// Each row: file bytes, section and key asked for; the value, or none.
void TestParameterFile::iniValues_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<std::optional<QString>>("value");

    const std::optional<QString> none;
    QTest::newRow("key in its section")
        << QByteArray("[Parametrar]\r\nMaxTid=200\r\n") << "Parametrar"
        << "MaxTid" << std::optional<QString>("200");
    QTest::newRow("section and key without regard to case")
        << QByteArray("[PARAMETRAR]\nmaxtid=200\n") << "Parametrar"
        << "MAXTID" << std::optional<QString>("200");
    QTest::newRow("blanks and tabs around name, key and value")
        << QByteArray("  [ P ] \n \tK \t=  2 0 \t\n") << "P"
        << "K" << std::optional<QString>("2 0");
    QTest::newRow("empty value") << QByteArray("[P]\nK=\n") << "P"
                                 << "K" << std::optional<QString>("");
    QTest::newRow("first occurrence counts") << QByteArray("[P]\nK=1\nk=2\n") << "P"
                                             << "K" << std::optional<QString>("1");
    QTest::newRow("section twice: later keys found")
        << QByteArray("[P]\nA=1\n[Q]\nB=2\n[p]\nB=3\nA=4\n") << "P"
        << "B" << std::optional<QString>("3");
    QTest::newRow("section twice: first occurrence still counts")
        << QByteArray("[P]\nA=1\n[Q]\nB=2\n[p]\nB=3\nA=4\n") << "P"
        << "A" << std::optional<QString>("1");
    QTest::newRow("key of another section") << QByteArray("[Q]\nK=1\n[P]\n") << "P"
                                            << "K" << none;
    QTest::newRow("key before any section") << QByteArray("K=1\n[P]\n") << "P"
                                            << "K" << none;
    QTest::newRow("next section ends the section") << QByteArray("[P]\n[Q]\nK=1\n") << "P"
                                                   << "K" << none;
    QTest::newRow("line without = is no occurrence") << QByteArray("[P]\nK\nK=5\n") << "P"
                                                     << "K" << std::optional<QString>("5");
    QTest::newRow("comment line") << QByteArray("[P]\n;K=1\nK=2\n") << "P"
                                  << "K" << std::optional<QString>("2");
    QTest::newRow("value holding = and ;") << QByteArray("[P]\nK=a=b;c\n") << "P"
                                           << "K" << std::optional<QString>("a=b;c");
    QTest::newRow("quotes removed") << QByteArray("[P]\nK=\"200\"\n") << "P"
                                    << "K" << std::optional<QString>("200");
    QTest::newRow("blanks inside quotes kept") << QByteArray("[P]\nK=' x '\n") << "P"
                                               << "K" << std::optional<QString>(" x ");
    QTest::newRow("lone quote kept") << QByteArray("[P]\nK=\"\n") << "P"
                                     << "K" << std::optional<QString>("\"");
    QTest::newRow("log header lines are no section")
        << QByteArray("![Parametrar]\r\n!MaxTid = 180\r\n") << "Parametrar"
        << "MaxTid" << none;
    QTest::newRow("CR line ends") << QByteArray("[P]\rK=1\rL=2\r") << "P"
                                  << "L" << std::optional<QString>("2");
    QTest::newRow("zero byte ends the text") << QByteArray("[P]\nK=1\0\nL=2\n", 13) << "P"
                                             << "L" << none;
    QTest::newRow("very long lines") << QByteArray("[P]\n" + QByteArray(1 << 20, 'x') +
                                                   "\nL=" + QByteArray(100000, 'y') + "\nK=1\n")
                                     << "P"
                                     << "K" << std::optional<QString>("1");
    QTest::newRow("garbage and lines with an empty key")
        << QByteArray("[P]\n\xff\xfe\x81\x8d\x90\n=\n = x\n[\n]\nK=1\n") << "P"
        << "K" << std::optional<QString>("1");
    QTest::newRow("unclosed bracket starts no section") << QByteArray("[P]\n[Q\nK=1\n") << "P"
                                                        << "K" << std::optional<QString>("1");
    QTest::newRow("Windows-1252") << QByteArray("[P]\nK=Spj\xe4ll\n") << "P"
                                  << "K" << std::optional<QString>(QString::fromUtf8("Spjäll"));
    QTest::newRow("UTF-8 byte-order mark before the section")
        << QByteArray("\xEF\xBB\xBF[Parametrar]\r\nMaxTid=200\r\n") << "Parametrar"
        << "MaxTid" << std::optional<QString>("200");
}

void TestParameterFile::iniValues() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(std::optional<QString>, value);
    QCOMPARE(TIniFile(bytes).Value(section, key), value);
}

void TestParameterFile::parseInteger_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<int>>("value");

    const std::optional<int> none;
    QTest::newRow("decimal") << "12" << std::optional<int>(12);
    QTest::newRow("plus") << "+12" << std::optional<int>(12);
    QTest::newRow("minus") << "-12" << std::optional<int>(-12);
    QTest::newRow("leading zeros") << QString(1000, u'0') + u'5' << std::optional<int>(5);
    QTest::newRow("largest") << "2147483647" << std::optional<int>(2147483647);
    QTest::newRow("smallest") << "-2147483648" << std::optional<int>(-2147483647 - 1);
    QTest::newRow("above 32 bits") << "2147483648" << none;
    QTest::newRow("below 32 bits") << "-2147483649" << none;
    QTest::newRow("many digits") << QString(1000, u'9') << none;
    QTest::newRow("0x") << "0x1F" << std::optional<int>(31);
    QTest::newRow("0X, lower-case digits") << "0X1f" << std::optional<int>(31);
    QTest::newRow("$") << "$1F" << std::optional<int>(31);
    QTest::newRow("32-bit pattern") << "0xFFFFFFFF" << std::optional<int>(-1);
    QTest::newRow("beyond 32 bits hex") << "$100000000" << none;
    QTest::newRow("prefix alone") << "0x" << none;
    QTest::newRow("$ alone") << "$" << none;
    QTest::newRow("hex digits without prefix") << "1F" << none;
    QTest::newRow("sign before hex") << "-$1" << none;
    QTest::newRow("sign after prefix") << "0x-1" << none;
    QTest::newRow("empty") << "" << none;
    QTest::newRow("sign alone") << "-" << none;
    QTest::newRow("blank inside") << "1 2" << none;
    QTest::newRow("fraction") << "1,5" << none;
    QTest::newRow("other digits") << QString::fromUtf8("１２") << none;
}

void TestParameterFile::parseInteger() {
    QFETCH(QString, text);
    QFETCH(std::optional<int>, value);
    QCOMPARE(ParseParameterInteger(text), value);
}

// The table of files: see AddParameterFileRows.
void TestParameterFile::loadParameters_data() {
    AddParameterFileRows();
}

void TestParameterFile::loadParameters() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, locale);
    QFETCH(QStringList, points);
    QFETCH(QList<int>, values);

    LocaleScope scope(locale == QLatin1String("sv") ? PointLocale() : SwedishLocale());
    TestImage image;
    StartAll(image);
    LoadParameters(bytes, image.image, LocaleNamed(locale));

    QCOMPARE(image.changed, points);
    QCOMPARE(Values(image), ExpectedValues(image, points, values));
}

// Each row: the raw value of every parameter point, the locale. 493, 1017
// and 7829 are timer values whose written product, divided by the scale,
// falls just below the whole number.
void TestParameterFile::snapshotLoadsBack_data() {
    QTest::addColumn<int>("raw");
    QTest::addColumn<QString>("locale");

    for (const int raw : {13, 493, 1017, 7829, 915, 1, 3, 7, 999, 1525, 4096, 32767, 65535}) {
        for (const char* locale : {"sv", "en"})
            QTest::addRow("%d %s", raw, locale) << raw << QString::fromLatin1(locale);
    }
}

void TestParameterFile::snapshotLoadsBack() {
    QFETCH(int, raw);
    QFETCH(QString, locale);

    TestImage source;
    for (const ParameterKey& key : ParameterKeys())
        ParameterPoint(source.image, key).UpdateWithNoEvent(raw);
    QStringList lines = LoggHeaderLines(source.image, "!", QDateTime(QDate(2003, 5, 14), QTime()),
                                        LocaleNamed(locale));
    for (qsizetype i = 2; i < lines.size(); ++i) {
        QVERIFY(lines[i].startsWith(u'!'));
        lines[i].remove(0, 1);
    }

    TestImage target;
    StartAll(target, (raw + 1) & 0xFFFF);
    LoadParameters(ToAnsi(lines.join(QStringLiteral("\r\n"))), target.image, LocaleNamed(locale));
    QStringList titles;
    for (const ParameterKey& key : ParameterKeys()) {
        QCOMPARE(ParameterPoint(target.image, key).Value(), raw);
        titles.append(QString::fromUtf8(key.Point));
    }
    QCOMPARE(target.changed, titles);
}

void TestParameterFile::everyTimerValueReadsBack_data() {
    QTest::addColumn<QString>("locale");
    QTest::newRow("Swedish") << "sv";
    QTest::newRow("point locale") << "en";
}

// The snapshot's number for each 16-bit value of a timer gives that value.
void TestParameterFile::everyTimerValueReadsBack() {
    QFETCH(QString, locale);
    TestImage image;
    const ParameterKey& key = ParameterKeys().front();
    const TZuIO& point = ParameterPoint(image.image, key);
    QList<int> wrong;
    for (int raw = 0; raw <= 0xFFFF; ++raw) {
        const QString text = FormatNumber(raw * point.Scale, LocaleNamed(locale));
        if (ParameterValue(key, point, text, LocaleNamed(locale)) != raw)
            wrong.append(raw);
    }
    QCOMPARE(wrong, QList<int>{});
}

void TestParameterFile::parameterFilePath_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("points");
    QTest::addColumn<bool>("refused");

    QTest::newRow("file") << "param.Txt" << QStringList{"EEMaxtid"} << false;
    QTest::newRow("no such file") << "missing.Txt" << QStringList{} << false;
    // Not read at all: a FIFO would block the window until something wrote
    // into it, a device would never end.
    QTest::newRow("a folder") << "folder.Txt" << QStringList{} << true;
    QTest::newRow("a FIFO") << "fifo.Txt" << QStringList{} << true;
    QTest::newRow("a device") << "/dev/zero" << QStringList{} << true;
}

void TestParameterFile::parameterFilePath() {
    QFETCH(QString, name);
    QFETCH(QStringList, points);
    QFETCH(bool, refused);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.Txt")));
    QCOMPARE(mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo.Txt"))).constData(), 0600),
             0);
    QFile file(dir.filePath(QStringLiteral("param.Txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Parametrar]\r\nMaxTid=200\r\n");
    file.close();

    TestImage image;
    StartAll(image);
    const QString path = name.startsWith(u'/') ? name : dir.filePath(name);
    QString error;
    try {
        LoadParameterFile(path, image.image, SwedishLocale());
    } catch (const std::runtime_error& refusal) {
        error = QString::fromUtf8(refusal.what());
    }
    QCOMPARE(error, refused ? QString::fromUtf8("%1 är ingen vanlig fil (utan en mapp, en enhet "
                                                "eller en namngiven pipe) och läses inte.")
                                  .arg(path)
                            : QString());
    QCOMPARE(image.changed, points);
}

// What each row of the review says: the value given as the box would show
// it, and the state.
void TestParameterFile::reviewRows_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("gives");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("highlighted");
    QTest::newRow("a timer that changes") << QByteArray("T1 = 60") << "T1"
                                          << "59,97" << QString::fromUtf8("ändras") << false;
    QTest::newRow("the value held") << QByteArray("MaxTid = 1") << "MaxTid"
                                    << "1" << QString::fromUtf8("oförändrad") << false;
    QTest::newRow("decimal point on a Swedish system")
        << QByteArray("T1 = 99.95") << "T1"
        << "99,95" << QString::fromUtf8("oläsligt värde – standardvärde") << true;
    // The key is there, its value is empty.
    QTest::newRow("empty value") << QByteArray("TempSet =") << "TempSet"
                                 << "3" << QString::fromUtf8("tomt värde – standardvärde") << true;
    QTest::newRow("not a number") << QByteArray("DriftTid = x") << "DriftTid"
                                  << "0"
                                  << QString::fromUtf8("oläsligt värde – standardvärde; "
                                                       "räknare – återställs normalt inte")
                                  << true;
    // What the box shows once the controller has answered: the low 16 bits
    // that go out, marked as a value the point does not hold.
    const QString unfit = QString::fromUtf8("ändras; värdet ryms inte i punkten");
    QTest::newRow("-1 in a word") << QByteArray("Integrator = -1") << "Integrator"
                                  << "65535" << unfit << true;
    QTest::newRow("a timer beyond 16 bits") << QByteArray("T4 = 70000") << "T4"
                                            << "1280,51" << unfit << true;
    QTest::newRow("a negative timer") << QByteArray("T4 = -1") << "T4"
                                      << "4293,99" << unfit << true;
    QTest::newRow("a byte beyond 16 bits") << QByteArray("PulsKvotMax = $FFFFF") << "PulsKvotMax"
                                           << "65535" << unfit << true;
    QTest::newRow("a byte beyond 8 bits") << QByteArray("PulsKvotMax = 256") << "PulsKvotMax"
                                          << "256" << unfit << true;
    QTest::newRow("the largest byte") << QByteArray("PulsKvotMax = 255") << "PulsKvotMax"
                                      << "255" << QString::fromUtf8("ändras") << false;
    QTest::newRow("the largest word") << QByteArray("TempSet = $FFFF") << "TempSet"
                                      << "65535" << QString::fromUtf8("ändras") << false;
    QTest::newRow("the largest timer") << QByteArray("T4 = 4294,9") << "T4"
                                       << "4294,84" << QString::fromUtf8("ändras") << false;
    QTest::newRow("the counter") << QByteArray("DriftTid = 5") << "DriftTid"
                                 << "5"
                                 << QString::fromUtf8("ändras; räknare – återställs normalt inte")
                                 << false;
    QTest::newRow("key not in the file") << QByteArray("Annat = 5") << "T2"
                                         << "" << QString::fromUtf8("oförändrad") << false;
}

void TestParameterFile::reviewRows() {
    QFETCH(QByteArray, line);
    QFETCH(QString, key);
    QFETCH(QString, gives);
    QFETCH(QString, state);
    QFETCH(bool, highlighted);
    LocaleScope scope(SwedishLocale());
    TestImage image;
    StartAll(image);
    const QList<TParameterRow> rows =
        ReviewParameters("[Parametrar]\r\n" + line + "\r\n", image.image, QLocale());
    QCOMPARE(rows.size(), 24);
    const auto row = std::find_if(rows.begin(), rows.end(), [&key](const TParameterRow& r) {
        return QLatin1String(r.Key->Key) == key;
    });
    QVERIFY(row != rows.end());
    QCOMPARE(row->GivesText(), gives);
    QCOMPARE(row->StateText(), state);
    QCOMPARE(row->Highlighted(), highlighted);
    // Every value here but the one held differs from the value held (1).
    QCOMPARE(AnyChange(rows), row->Changes());
    QCOMPARE(row->Changes(), state != QString::fromUtf8("oförändrad"));
    // A changing row is to be written unless it is the counter.
    QCOMPARE(row->Write, row->Changes() && key != QStringLiteral("DriftTid"));
}

// A saved parameter file read back into the same values changes nothing,
// for every raw value of every scaled key: each file carries each scaled key
// at another value, so that 65536 files go through all of them.
void TestParameterFile::savedFileLoadsBackUnchanged_data() {
    QTest::addColumn<QString>("locale");
    QTest::newRow("Swedish") << "sv";
    QTest::newRow("point locale") << "en";
}

void TestParameterFile::savedFileLoadsBackUnchanged() {
    QFETCH(QString, locale);
    const QLocale numbers = LocaleNamed(locale);
    TestImage image;
    StartAll(image, 7);
    QList<TZuIO*> scaled;
    for (const ParameterKey& key : ParameterKeys())
        if (key.Form == ParameterForm::Scaled)
            scaled.append(&ParameterPoint(image.image, key));
    const QDateTime when(QDate(2026, 12, 12), QTime(13, 45, 10));
    QStringList wrong;
    for (int n = 0; n <= 0xFFFF && wrong.size() < 5; ++n) {
        for (qsizetype k = 0; k < scaled.size(); ++k)
            scaled[k]->UpdateWithNoEvent((n + int(k) * 5957) & 0xFFFF);
        const QByteArray file =
            LogFileText(ParameterFileLines(image.image, QStringLiteral("COM5"), when, numbers));
        for (const TParameterRow& row : ReviewParameters(file, image.image, numbers))
            if (!row.FileText || row.State != TParameterRow::TState::Unchanged)
                wrong << QStringLiteral("%1 at %2").arg(row.Key->Key).arg(row.Point->Value());
    }
    QCOMPARE(wrong, QStringList());
}

// The file as saved: comments naming date, version and port, the section,
// the 24 keys of a log header in their order, Windows-1252, CR LF.
void TestParameterFile::savedFileText() {
    LocaleScope scope(SwedishLocale());
    TestImage image;
    StartAll(image, 13);
    image.image.Point(QStringLiteral("Version"))->TextValue = QStringLiteral("1.07");
    const QByteArray file = LogFileText(
        ParameterFileLines(image.image, QStringLiteral("COM5"),
                           QDateTime(QDate(2003, 5, 14), QTime(13, 45, 10)), QLocale()));
    QVERIFY(file.startsWith(";Glodrik parameterfil\r\n;Datum:2003-05-14 13:45:10\r\n"
                            ";Kolvo Version:1.07\r\n;Port:COM5\r\n[Parametrar]\r\n"
                            "T1 = 0,851968\r\n"));
    QVERIFY(file.endsWith("\r\nLarmTemp = 13\r\nMaxTid = 13\r\n"));
    QCOMPARE(file.count("\r\n"), 5 + 24);
    QCOMPARE(file.count('\n'), file.count("\r\n"));
}
