/*
 * Checks SetFreeTextLines and FreeTextLines on a QPlainTextEdit. A set list of lines must read
 * back unchanged, even with no lines or empty lines. A single empty line must be forgotten once
 * the user edits the field.
 */
#include "tst_freetext.h"

#include "freetext.h"

#include <QPlainTextEdit>
#include <QTest>

// The lines a file gave the field are the lines the next save writes.
void TestFreeText::linesComeBackAsSet_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("none") << QStringList();
    // No lines and one empty line both leave the editor empty, yet they must read back
    // differently.
    QTest::newRow("one empty line") << QStringList{""};
    QTest::newRow("two empty lines") << QStringList{"", ""};
    QTest::newRow("empty line last") << QStringList{"Ny skruv", ""};
    QTest::newRow("non-breaking space")
        << QStringList{QString::fromUtf8("12\u00a0kg p\u00e5fyllt")};
    QTest::newRow("header-like text") << QStringList{"#inte ett huvud", "!inte heller"};
}

void TestFreeText::linesComeBackAsSet() {
    QFETCH(QStringList, lines);
    QPlainTextEdit memo;
    // The earlier text makes sure that setting the lines replaces the content rather than
    // appending to it.
    memo.setPlainText(QStringLiteral("tidigare text"));
    SetFreeTextLines(memo, lines);
    QCOMPARE(FreeTextLines(memo), lines);
}

void TestFreeText::oneEmptyLineIsForgottenOnEdit() {
    QPlainTextEdit memo;
    // Only a set single empty line is remembered. Typing, then Backspace, leaves an empty field,
    // and that reads back as no lines.
    SetFreeTextLines(memo, {QString()});
    QTest::keyClicks(&memo, QStringLiteral("x"));
    QCOMPARE(FreeTextLines(memo), QStringList{"x"});
    QTest::keyClick(&memo, Qt::Key_Backspace);
    QCOMPARE(FreeTextLines(memo), QStringList()); // emptied by the user
    SetFreeTextLines(memo, {QString()});
    // clear() also counts as an edit, so the single empty line that was set is lost.
    memo.clear();
    QCOMPARE(FreeTextLines(memo), QStringList());
    // Lines typed with Shift+Enter are lines too.
    QTest::keyClicks(&memo, QStringLiteral("a"));
    QTest::keyClick(&memo, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(&memo, QStringLiteral("b"));
    QCOMPARE(FreeTextLines(memo), (QStringList{"a", "b"}));
}
