#pragma once

// The parameter files that loading reads and the review shows, shared by the
// core's tests of the file and the window's tests of the review dialog: a
// whole process image at a start value, the values it holds after a file,
// and a table of files with the points each one sets.
#include "parameterkeys.h"
#include "testimage.h"

#include <QList>
#include <QStringList>
#include <QTest>

inline constexpr int kStartValue = 1;

// Every point at kStartValue, set as if received: no change event yet.
inline void StartAll(TestImage& image, int value = kStartValue) {
    for (TZuIO* point : image.image.Points())
        point->UpdateWithNoEvent(value);
}

// "title=value" for every point of the image: those named get the values
// given, all others kStartValue.
inline QStringList Values(const TestImage& image) {
    QStringList values;
    for (const TZuIO* point : image.image.Points())
        values.append(point->Title() + u'=' + QString::number(point->Value()));
    return values;
}
inline QStringList ExpectedValues(const TestImage& image, const QStringList& titles,
                           const QList<int>& values) {
    QStringList expected;
    for (const TZuIO* point : image.image.Points()) {
        const qsizetype named = titles.indexOf(point->Title());
        expected.append(point->Title() + u'=' +
                        QString::number(named < 0 ? kStartValue : values[named]));
    }
    return expected;
}


// Adds the table's columns and rows. Each row: the file, the locale; the points whose change event is raised,
// in the order of the key table, and their values. All other points keep 1.
inline void AddParameterFileRows() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("points");
    QTest::addColumn<QList<int>>("values");

    const QByteArray section = "[Parametrar]\r\n";
    const QString pt = QString::fromUtf8("K-Värde Täljare");
    const QString pn = QString::fromUtf8("K-Värde Nämnare");

    QTest::newRow("MaxTid only") << section + "MaxTid=200\r\n"
                                 << "sv" << QStringList{"EEMaxtid"} << QList<int>{200};
    QTest::newRow("lower-case keys, section in capitals")
        << QByteArray("[PARAMETRAR]\r\nmaxtid = 200\r\ntempset = 55\r\n") << "sv"
        << QStringList{"EETempSet", "EEMaxtid"} << QList<int>{55, 200};

    // Every key, in reverse order in the file: set in table order all the same.
    const QList<std::pair<const char*, const char*>> keys = {
        {"T1", "T1"},
        {"T2", "T2"},
        {"T2B", "T2B"},
        {"T3", "T3"},
        {"T4", "T4"},
        {"Periodtid", "T6"},
        {"T7", "T7"},
        {"T8", "T8"},
        {"VMax", "VMax"},
        {"VTill", "VTill"},
        {"Reduceringstid", "EEReduceringstid"},
        {"N_FelInnanLarm", "EEN_FelInnanLarm"},
        {"TempSet", "EETempSet"},
        {"PulsKvotMax", "EEPulsKvotMax"},
        {"PulsKvotMin", "EEPulsKvotMin"},
        {"Reduceringsprocent", "EEReduceringsprocent"},
        {"DriftTid", "EEDriftTid"},
        {"DriftGrans", "EEDriftGrans"},
        {"PT", "K-V\xc3\xa4rde T\xc3\xa4ljare"},
        {"PN", "K-V\xc3\xa4rde N\xc3\xa4mnare"},
        {"Integrator", "Integrator"},
        {"LarmMask", "LarmMask"},
        {"LarmTemp", "EELarmTemp"},
        {"MaxTid", "EEMaxtid"},
    };
    QByteArray all;
    QStringList allPoints;
    QList<int> allValues;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // Scaled keys get i + 1 seconds (1 s = 1000000 / 65536 units), raw keys
        // the value 100 + i.
        const bool scaled = i < 11;
        const int value = scaled ? int((i + 1) * 1000000 / 65536) : 100 + int(i);
        all.prepend(QByteArray(keys[i].first) + "=" +
                    (scaled ? QByteArray::number(i + 1) : QByteArray::number(value)) + "\r\n");
        allPoints.append(QString::fromUtf8(keys[i].second));
        allValues.append(value);
    }
    all.prepend(section);
    QTest::newRow("every key") << all << "sv" << allPoints << allValues;

    QTest::newRow("0,5 Swedish") << section + "T1=0,5\r\n"
                                 << "sv" << QStringList{"T1"} << QList<int>{7};
    QTest::newRow("0.5 point locale") << section + "T1=0.5\r\n"
                                      << "en" << QStringList{"T1"} << QList<int>{7};
    QTest::newRow("0,5 under a point locale is no number")
        << section + "T1=0,5\r\n"
        << "en" << QStringList{"T1"} << QList<int>{1525};
    QTest::newRow("60 seconds") << section + "T1=60\r\n"
                                << "sv" << QStringList{"T1"} << QList<int>{915};
    QTest::newRow("empty scaled value") << section + "T1=\r\n"
                                        << "sv" << QStringList{"T1"} << QList<int>{1525};
    QTest::newRow("negative scaled value truncated toward zero")
        << section + "T2=-0,5\r\n"
        << "sv" << QStringList{"T2"} << QList<int>{65536 - 7};
    QTest::newRow("beyond 64 bits") << section + "T3=1E300\r\n"
                                    << "sv" << QStringList{"T3"} << QList<int>{1525};
    QTest::newRow("not a number") << section + "TempSet=abc\r\nDriftTid=abc\r\nMaxTid=abc\r\n"
                                  << "sv" << QStringList{"EETempSet", "EEDriftTid", "EEMaxtid"}
                                  << QList<int>{3, 0, 180};
    QTest::newRow("empty raw values")
        << section + "TempSet=\r\nDriftTid=\r\nMaxTid=\r\n"
        << "sv" << QStringList{"EETempSet", "EEDriftTid", "EEMaxtid"} << QList<int>{3, 0, 180};
    QTest::newRow("0x1F") << section + "LarmMask=0x1F\r\n"
                          << "sv" << QStringList{"LarmMask"} << QList<int>{31};
    QTest::newRow("$1F") << section + "LarmMask=$1F\r\n"
                         << "sv" << QStringList{"LarmMask"} << QList<int>{31};
    QTest::newRow("negative raw value") << section + "Integrator=-1\r\n"
                                        << "sv" << QStringList{"Integrator"} << QList<int>{65535};
    QTest::newRow("beyond 16 bits")
        << section + "TempSet=70000\r\n"
        << "sv" << QStringList{"EETempSet"} << QList<int>{70000 - 65536};
    QTest::newRow("beyond 32 bits") << section + "TempSet=4294967296\r\n"
                                    << "sv" << QStringList{"EETempSet"} << QList<int>{3};
    QTest::newRow("T5 has no key") << section + "T5=60\r\nPeriodtid=60\r\n"
                                   << "sv" << QStringList{"T6"} << QList<int>{915};
    QTest::newRow("PT and PN") << section + "PN=6\r\nPT=5\r\n"
                               << "sv" << QStringList{pt, pn} << QList<int>{5, 6};
    QTest::newRow("other sections") << QByteArray("[Annat]\r\nMaxTid=200\r\n") + section +
                                           "TempSet=55\r\n[Mer]\r\nLarmTemp=9\r\n"
                                    << "sv" << QStringList{"EETempSet"} << QList<int>{55};
    QTest::newRow("no section") << QByteArray("MaxTid=200\r\n") << "sv" << QStringList{}
                                << QList<int>{};
    QTest::newRow("values equal to the current ones")
        << section + "T1=0,065536\r\nTempSet=1\r\nDriftTid=1\r\nMaxTid=1\r\n"
        << "sv" << QStringList{} << QList<int>{};
    QTest::newRow("a log file sets nothing")
        << QByteArray("!;Datum:2003-05-14 13:45:10\r\n!;Kolvo Version:\r\n![Parametrar]\r\n"
                      "!T1 = 59,96544\r\n!MaxTid = 180\r\n#Ny skruv monterad\r\n"
                      "612;45;-12;35\r\n")
        << "sv" << QStringList{} << QList<int>{};
}
