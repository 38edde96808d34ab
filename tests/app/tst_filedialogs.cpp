/*
 * Tests TFileDialog. One test converts its pipe-separated filter strings to Qt's filter syntax,
 * row by row. The other drives a real open dialog through OnModal handlers that accept the file
 * dialog and answer any warning box.
 */
#include "tst_filedialogs.h"

#include "testsupport.h"
#include "tfiledialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

void TestFileDialogs::qtFilter_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("qt");
    QTest::newRow("patterns already shown") << "Hexfiles (*.Hex)|*.Hex"
                                            << "Hexfiles (*.Hex)";
    QTest::newRow("patterns shown without a blank") << "Parameterfil(*.Txt)|*.Txt"
                                                    << "Parameterfil(*.Txt)";
    QTest::newRow("other patterns shown") << "Hexfiles (*.hex)|*.Hex"
                                          << "Hexfiles (*.hex) (*.Hex)";
    QTest::newRow("log files") << "*.Log|*.Log|*Seq|*.Seq|AllFiles *.*|*.*"
                               << "*.Log (*.Log);;*Seq (*.Seq);;AllFiles *.* (*.*)";
    QTest::newRow("several patterns") << "Text|*.txt;*.Txt"
                                      << "Text (*.txt *.Txt)";
    QTest::newRow("odd part left over") << "Text|*.txt|Rest"
                                        << "Text (*.txt)";
    QTest::newRow("empty") << ""
                           << "";
}

void TestFileDialogs::qtFilter() {
    QFETCH(QString, filter);
    QFETCH(QString, qt);
    QCOMPARE(TFileDialog::QtFilter(filter), qt);
}

// A real open dialog, a name typed that does not exist: taken only where the
// command allows it, and never with a warning box.
void TestFileDialogs::newNameInAnOpenDialog_data() {
    QTest::addColumn<bool>("mustExist");
    QTest::newRow("must exist") << true;
    QTest::newRow("may be created") << false;
}

// The temporary folder makes sure ny.Txt does not exist. When it must exist, the test expects a
// warning box: its text is recorded, the box is rejected and its parent file dialog is rejected,
// so Execute returns false. Otherwise the accepted dialog keeps the typed name and no warning is
// recorded.
void TestFileDialogs::newNameInAnOpenDialog() {
    QFETCH(bool, mustExist);
    QTemporaryDir folder;
    const QString name = folder.filePath(QStringLiteral("ny.Txt"));
    TFileDialog dialog(nullptr, TFileDialog::TKind::Open);
    dialog.Filter = QStringLiteral("Parameterfil(*.Txt)|*.Txt");
    dialog.FileMustExist = mustExist;
    dialog.FileName = name;
    QObject polls;
    QStringList warnings;
    OnModal<QMessageBox>(
        [&warnings](QMessageBox* box) {
            warnings << box->text();
            box->reject();
            // The name was refused: the file dialog stays open, and is cancelled.
            if (auto* files = qobject_cast<QFileDialog*>(box->parentWidget()))
                files->reject();
        },
        &polls);
    OnModal<QFileDialog>([](QFileDialog* shown) { QMetaObject::invokeMethod(shown, "accept"); },
                         &polls);
    const bool chosen = dialog.Execute();
    QCOMPARE(chosen, !mustExist);
    if (chosen)
        QCOMPARE(dialog.FileName, name);
    QCOMPARE(warnings.isEmpty(), !mustExist);
}
