#include "tst_auditlog.h"

#include "auditlog.h"
#include "coresupport.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono;

namespace {

QStringList Lines(const QString& path) {
    return QString::fromUtf8(FileBytes(path)).split(u'\n', Qt::SkipEmptyParts);
}

// A line's time, its first word.
QDateTime LineTime(const QString& line) {
    return QDateTime::fromString(line.section(u' ', 0, 0), Qt::ISODate);
}

} // namespace

void TestAuditLog::leftOutAreToldWhenTheMinuteEnds() {
    QTemporaryDir folder;
    // A "minute" of 1.5 s: the rule is the same.
    TAuditLog audit(folder.path(), TAuditLog::kMaxBytes, milliseconds(1500));
    for (int i = 0; i < 100; ++i)
        audit.Append(
            QStringLiteral("set tempset \"%1\": refused (outside 50..85), value 70").arg(i), false);
    // A write that went out is never left out.
    audit.Append(QStringLiteral("set tempset \"72\": ok (written, was 70), value 72"), true);
    const QDateTime flood = QDateTime::currentDateTime();
    QStringList lines = Lines(audit.Path());
    QCOMPARE(lines.size(), TAuditLog::kCommandsPerMinute + 1);
    QVERIFY(lines.last().endsWith(QStringLiteral("ok (written, was 70), value 72")));
    // No command follows: the minute's end tells what it left out, at its own time.
    QTRY_COMPARE_WITH_TIMEOUT(Lines(audit.Path()).size(), TAuditLog::kCommandsPerMinute + 2, 5000);
    lines = Lines(audit.Path());
    QVERIFY2(lines.last().endsWith(
                 QStringLiteral(" 40 commands left out of the audit (refused or unchanged)")),
             qPrintable(lines.last()));
    QVERIFY2(LineTime(lines.last()).secsTo(flood) <= 0, qPrintable(lines.last()));
    // A new minute counts afresh.
    audit.Append(QStringLiteral("set tempset \"1\": refused (outside 50..85), value 70"), false);
    QCOMPARE(Lines(audit.Path()).size(), TAuditLog::kCommandsPerMinute + 3);
}

void TestAuditLog::fileIsRotatedAtItsCap() {
    QTemporaryDir folder;
    constexpr qint64 kCap = 4096;
    TAuditLog audit(folder.path(), kCap);
    // Writes that went out are all written: only the cap bounds them.
    constexpr int kCount = 500;
    for (int i = 0; i < kCount; ++i)
        audit.Append(QStringLiteral("set tempset \"%1\": ok (written, was 70), value 72").arg(i),
                     true);
    const QString old = audit.Path() + QStringLiteral(".1");
    QVERIFY(QFileInfo(audit.Path()).size() <= kCap);
    QVERIFY(QFileInfo(old).size() <= kCap);
    QVERIFY(QFileInfo(old).size() > kCap / 2);
    QVERIFY(!QFile::exists(audit.Path() + QStringLiteral(".2")));
    // The newest lines, without a gap between the two files.
    const QStringList lines = Lines(old) + Lines(audit.Path());
    QVERIFY(lines.size() < kCount);
    for (qsizetype i = 0; i < lines.size(); ++i)
        QVERIFY2(lines[i].contains(QStringLiteral("\"%1\"").arg(kCount - lines.size() + i)),
                 qPrintable(lines[i]));
}

void TestAuditLog::charactersAreEscaped_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    QTest::newRow("right-to-left override")
        << QString::fromUtf8("set 72\u202E\"") << QStringLiteral("set 72\\u202E\"");
    QTest::newRow("line feed and carriage return")
        << QStringLiteral("set \"72\n2026 forged\r\"")
        << QStringLiteral("set \"72\\u000A2026 forged\\u000D\"");
    QTest::newRow("bell, escape, delete, next line")
        << QString::fromUtf8("a\x07"
                             "b\x1b"
                             "c\x7f"
                             "d\u0085")
        << QStringLiteral("a\\u0007b\\u001Bc\\u007Fd\\u0085");
    QTest::newRow("zero width and line separator")
        << QString::fromUtf8("a\u200Bb\u2028c") << QStringLiteral("a\\u200Bb\\u2028c");
    QTest::newRow("a format character beyond 16 bits")
        << QString::fromUtf8("a\U000E0001b") << QStringLiteral("a\\U000E0001b");
    QTest::newRow("a backslash, so nothing reads as an escape")
        << QStringLiteral("a\\u202E") << QStringLiteral("a\\\\u202E");
    QTest::newRow("letters of other scripts as they are")
        << QString::fromUtf8("brännare ωמ") << QString::fromUtf8("brännare ωמ");
}

void TestAuditLog::charactersAreEscaped() {
    QFETCH(QString, text);
    QFETCH(QString, written);
    QTemporaryDir folder;
    TAuditLog audit(folder.path());
    audit.Append(text, false);
    const QStringList lines = Lines(audit.Path());
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0].section(u' ', 1), written);
}

void TestAuditLog::failedWriteIsTold() {
    QTemporaryDir folder;
    // Every write of the file fails as on a full disk.
    QVERIFY(QFile::link(QStringLiteral("/dev/full"), folder.filePath(QStringLiteral("audit.log"))));
    TAuditLog audit(folder.path());
    QStringList errors;
    audit.OnError = [&errors](const QString& text) { errors.append(text); };
    audit.Append(QStringLiteral("set tempset \"72\": ok (written, was 70), value 72"), true);
    audit.Append(QStringLiteral("set tempset \"73\": refused (outside 50..85), value 70"), false);
    // Told once, not for every line.
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].startsWith(QStringLiteral("cannot write ") + audit.Path()),
             qPrintable(errors[0]));
}
