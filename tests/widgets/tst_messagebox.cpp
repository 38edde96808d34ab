#include "tst_messagebox.h"

#include "testsupport.h"
#include "tmessagebox.h"

#include <QLabel>
#include <QMessageBox>
#include <QTest>

// Each row: a box with one OK button or with Yes and No. A file name in a
// message is shown as it stands, never read as markup.
void TestMessageBox::textIsShownPlain_data() {
    QTest::addColumn<bool>("yesNo");
    QTest::newRow("OK") << false;
    QTest::newRow("Yes and No") << true;
}

void TestMessageBox::textIsShownPlain() {
    QFETCH(bool, yesNo);
    const QString text = QStringLiteral("Skapar /tmp/<b>Logg</b>.Log");
    QString shown;
    OnModal<QMessageBox>([&](QMessageBox* box) {
        shown = ShownAs(box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")));
        box->done(QMessageBox::No);
    });
    if (yesNo)
        QVERIFY(!TMessageBox::AskYesNo(TMessageBox::TKind::Warning, text));
    else
        TMessageBox::Show(TMessageBox::TKind::Information, text);
    QCOMPARE(shown, text);
}
