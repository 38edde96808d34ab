/*
 * Drives TParameterReviewDialog with rows that ReviewParameters builds from a parameter file
 * against a started TestImage. It then checks which points ApplyParameters changes. The
 * data-driven test answers the dialog that Open shows in three ways, through a handler registered
 * with OnModal, and compares the changed points and values with those that loading the file sets.
 * The tick test builds a dialog directly and reads its table. The Escape test checks that the
 * apply callback never runs. LocaleScope keeps the named locale for the whole test.
 */
#include "tst_parameterreview.h"

#include "parameterfile.h"
#include "parameterfilecases.h"
#include "parameterreview.h"
#include "testsupport.h"
#include "tparameterreviewdialog.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

// The table of parameter files through the review. "Avbryt" changes no
// point. Return writes every changing row but the operating-time counter,
// which starts unticked. With "Markera alla", "Skriv till styrningen" sets
// exactly what loading the file sets, in the same order.
void TestParameterReview::reviewedLoad_data() {
    // Each row gives the file bytes, a locale name, and the points and values that loading the
    // file sets, in order.
    AddParameterFileRows();
}

void TestParameterReview::reviewedLoad() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, locale);
    QFETCH(QStringList, points);
    QFETCH(QList<int>, values);
    LocaleScope scope(LocaleNamed(locale));
    enum class Answer { Cancel, Return, All };
    // Each answer gets a fresh image, so changes from one run never reach the next.
    for (const Answer answer : {Answer::Cancel, Answer::Return, Answer::All}) {
        TestImage image;
        StartAll(image);
        const QList<TParameterRow> rows = ReviewParameters(bytes, image.image, QLocale());
        QCOMPARE(image.changed, QStringList()); // looking changes nothing
        // The handler is registered before Open, so it can act on the dialog that Open shows.
        OnModal<TParameterReviewDialog>([answer](TParameterReviewDialog* dialog) {
            QVERIFY(dialog->WriteButton()->isDefault());
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Ladda parametrar"));
            // The table holds 24 rows whatever the file contains, matching the 24 parameters in
            // reviewTicks' summary.
            QCOMPARE(dialog->Table()->rowCount(), 24);
            if (answer == Answer::Cancel)
                dialog->CancelButton()->click();
            if (answer == Answer::All)
                dialog->ChooseAllButton()->click();
            // Return goes to the table to test the default write button. If the write button is
            // disabled after "Markera alla", Return is used in its place.
            if (answer == Answer::Return || !dialog->WriteButton()->isEnabled())
                QTest::keyClick(dialog->Table(), Qt::Key_Return);
            else if (answer == Answer::All)
                dialog->WriteButton()->click();
            // Nothing chosen (only the counter changes): Return writes
            // nothing, and the dialog is closed as "Avbryt".
            if (dialog->isVisible())
                dialog->CancelButton()->click();
        });
        QPointer<TParameterReviewDialog> dialog = TParameterReviewDialog::Open(
            QStringLiteral("prov.Txt"), rows, nullptr,
            [](const QList<TParameterRow>& chosen) { ApplyParameters(chosen); });
        QTRY_VERIFY(dialog.isNull());
        QStringList expectedPoints;
        QList<int> expectedValues;
        // Cancel expects nothing to change. Return expects the file's points except EEDriftTid,
        // whose tick starts off. All expects every point, in file order.
        for (qsizetype i = 0; i < points.size() && answer != Answer::Cancel; ++i) {
            if (answer == Answer::Return && points[i] == QStringLiteral("EEDriftTid"))
                continue;
            expectedPoints << points[i];
            expectedValues << values[i];
        }
        QCOMPARE(image.changed, expectedPoints);
        QCOMPARE(Values(image), ExpectedValues(image, expectedPoints, expectedValues));
    }
}

// The tick boxes: one in front of each row that changes, the counter's
// unticked with its note; Space ticks the current row; "Avmarkera alla"
// leaves nothing to write, and only the ticked rows are written.
void TestParameterReview::reviewTicks() {
    LocaleScope scope(SwedishLocale());
    TestImage image;
    StartAll(image);
    // The file has four entries. MaxTid = 1 is not among the changing rows, so it gets no tick
    // box.
    const QList<TParameterRow> rows = ReviewParameters(
        "[Parametrar]\r\nT1 = 60\r\nDriftTid = 500\r\nMaxTid = 1\r\nLarmTemp = 90\r\n", image.image,
        QLocale());
    TParameterReviewDialog dialog(QStringLiteral("prov.Txt"), rows);
    const QTableWidget& table = *dialog.Table();
    // Gives "key+" or "key-" for each row whose column 0 item is checkable. Column 1 holds the
    // key.
    const auto ticks = [&] {
        QStringList ticked;
        for (int r = 0; r < table.rowCount(); ++r) {
            const QTableWidgetItem* tick = table.item(r, 0);
            if (tick->flags() & Qt::ItemIsUserCheckable)
                ticked << table.item(r, 1)->text() +
                              (tick->checkState() == Qt::Checked ? u'+' : u'-');
        }
        return ticked;
    };
    // Column 5 of the key's row holds its state text. The result is empty if no row has that key.
    const auto stateOf = [&](const QString& key) {
        for (int r = 0; r < table.rowCount(); ++r)
            if (table.item(r, 1)->text() == key)
                return table.item(r, 5)->text();
        return QString();
    };
    QCOMPARE(ticks(), (QStringList{"T1+", "DriftTid-", "LarmTemp+"}));
    QCOMPARE(stateOf(QStringLiteral("DriftTid")),
             QString::fromUtf8("ändras; räknare – återställs normalt inte"));
    // Three rows change, and two of them will be written because the counter starts unticked.
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("LabelSummary"))->text(),
             QString::fromUtf8("3 av 24 parametrar ändras, 2 av dem skrivs."));

    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The table needs focus and a current cell in row 0 for Space to toggle T1's tick.
    dialog.Table()->setFocus();
    dialog.Table()->setCurrentCell(0, 0);
    QTest::keyClick(dialog.Table(), Qt::Key_Space);
    QCOMPARE(ticks(), (QStringList{"T1-", "DriftTid-", "LarmTemp+"}));
    dialog.ChooseNoneButton()->click();
    QCOMPARE(ticks(), (QStringList{"T1-", "DriftTid-", "LarmTemp-"}));
    // With nothing ticked there is nothing to write, so the write button is disabled.
    QVERIFY(!dialog.WriteButton()->isEnabled());
    dialog.ChooseAllButton()->click();
    QCOMPARE(ticks(), (QStringList{"T1+", "DriftTid+", "LarmTemp+"}));
    QVERIFY(dialog.WriteButton()->isEnabled());
    // Space unticks T1 again, which leaves DriftTid and LarmTemp ticked.
    dialog.Table()->setCurrentCell(0, 0);
    QTest::keyClick(dialog.Table(), Qt::Key_Space);

    // Rows() carries the current ticks, so only the ticked points are changed.
    ApplyParameters(dialog.Rows());
    QCOMPARE(image.changed, (QStringList{"EEDriftTid", "EELarmTemp"}));
}

// Escape is "Avbryt".
void TestParameterReview::escapeChangesNothing() {
    LocaleScope scope(SwedishLocale());
    TestImage image;
    StartAll(image);
    const QList<TParameterRow> rows =
        ReviewParameters("[Parametrar]\r\nMaxTid=200\r\n", image.image, QLocale());
    OnModal<TParameterReviewDialog>(
        [](TParameterReviewDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    // Becomes true only if the dialog calls its apply callback.
    bool written = false;
    QPointer<TParameterReviewDialog> dialog =
        TParameterReviewDialog::Open(QStringLiteral("prov.Txt"), rows, nullptr,
                                     [&written](const QList<TParameterRow>&) { written = true; });
    // The QPointer turns null once the dialog is deleted, so this waits until it has closed and
    // freed itself.
    QTRY_VERIFY(dialog.isNull());
    QVERIFY(!written);
}
