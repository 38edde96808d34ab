#include "tst_messagebox.h"

#include "testsupport.h"
#include "tmessagebox.h"

#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPixmapCache>
#include <QTest>

// Each row: a box with one OK button or with Yes and No, waiting for its
// answer or not. A file name in a message is shown as it stands, never read
// as markup.
void TestMessageBox::textIsShownPlain_data() {
    QTest::addColumn<bool>("yesNo");
    QTest::addColumn<bool>("wait");
    QTest::newRow("OK, waiting") << false << true;
    QTest::newRow("Yes and No, waiting") << true << true;
    QTest::newRow("OK") << false << false;
    QTest::newRow("Yes and No") << true << false;
}

void TestMessageBox::textIsShownPlain() {
    QFETCH(bool, yesNo);
    QFETCH(bool, wait);
    const QString text = QStringLiteral("Skapar /tmp/<b>Logg</b>.Log");
    QString shown;
    OnModal<QMessageBox>([&](QMessageBox* box) {
        shown = ShownAs(box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")));
        box->done(QMessageBox::No);
    });
    if (wait && yesNo)
        QVERIFY(!TMessageBox::AskAndWait(TMessageBox::TKind::Warning, text));
    else if (wait)
        TMessageBox::ShowAndWait(TMessageBox::TKind::Information, text);
    else if (yesNo)
        TMessageBox::Ask(TMessageBox::TKind::Warning, text, nullptr, TMessageBox::TDefault::Yes,
                         [] { QFAIL("No counted as Yes"); });
    else
        TMessageBox::Show(TMessageBox::TKind::Information, text);
    QTRY_COMPARE(shown, text);
}

// A box that runs no loop of its own returns at once, stands window-modal
// over its window, and runs what follows only after the answer: Yes runs
// `yes`, every other way out runs `no`.
void TestMessageBox::askReturnsAtOnceAndAnswersLater_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("ran");
    QTest::newRow("Ja") << "Ja"
                        << "yes";
    QTest::newRow("Nej") << "Nej"
                         << "no";
    QTest::newRow("Escape") << "Escape"
                            << "no";
    QTest::newRow("Enter on the default Nej") << "Enter"
                                              << "no";
}

void TestMessageBox::askReturnsAtOnceAndAnswersLater() {
    QFETCH(QString, answer);
    QFETCH(QString, ran);
    QMainWindow window;
    window.show();
    QString result;
    QMessageBox* box = TMessageBox::Ask(
        TMessageBox::TKind::Warning, QStringLiteral("Radera?"), &window, TMessageBox::TDefault::No,
        [&] { result = QStringLiteral("yes"); }, [&] { result = QStringLiteral("no"); });
    QVERIFY(box);
    QVERIFY(result.isEmpty());
    QCOMPARE(box->windowModality(), Qt::WindowModal);
    QVERIFY(box->isVisible());
    MessageBoxAnswers answers({answer});
    QTRY_COMPARE(result, ran);
    QTRY_VERIFY(answers.AllGone());
}

// A box whose window is destroyed while it stands goes with it, and what
// would have followed its answer never runs.
void TestMessageBox::boxGoesWithItsWindow() {
    auto window = std::make_unique<QMainWindow>();
    window->show();
    bool ran = false;
    QPointer<QMessageBox> box =
        TMessageBox::Show(TMessageBox::TKind::Information, QStringLiteral("Sparad"), window.get(),
                          [&] { ran = true; });
    QVERIFY(box);
    window.reset();
    QVERIFY(box.isNull());
    QCoreApplication::processEvents();
    QVERIFY(!ran);
}

// A box's icon is drawn from Qt's pixmap cache under the icon's own key;
// once the box is gone, nothing of it stays cached (a long visit opens
// hundreds of dialogs).
void TestMessageBox::aClosedDialogLeavesNoPixmapsCached() {
    QMainWindow window;
    window.show();
    QPointer<QMessageBox> box =
        TMessageBox::Show(TMessageBox::TKind::Warning, QStringLiteral("Sparad"), &window);
    QVERIFY(box);
    // A pixmap cached while the box stands, as its icon's are.
    const QString key = QStringLiteral("test-icon-of-a-standing-box");
    QVERIFY(QPixmapCache::insert(key, QPixmap(32, 32)));
    QPixmap found;
    QVERIFY(QPixmapCache::find(key, &found));
    box->done(QMessageBox::Ok);
    QTRY_VERIFY(box.isNull());
    QVERIFY(!QPixmapCache::find(key, &found));
}
