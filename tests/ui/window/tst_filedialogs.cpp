#include "tst_filedialogs.h"

#include "testsupport.h"
#include "tfiledialogs.h"

#include <QFile>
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

// Saving over a file that exists asks first, in a box that holds no loop of
// its own: "Ja" takes the name; "Nej" leaves the dialog open for another
// name, and a dialog then cancelled tells the command so. The file itself
// is not touched by the dialog either way.
void TestFileDialogs::savingOverAFileAsksFirst_data() {
    QTest::addColumn<bool>("replace");
    QTest::newRow("Ja") << true;
    QTest::newRow("Nej, then Avbryt") << false;
}

void TestFileDialogs::savingOverAFileAsksFirst() {
    QFETCH(bool, replace);
    QTemporaryDir folder;
    const QString name = folder.filePath(QStringLiteral("gammal.Log"));
    const QByteArray before("förra\r\n");
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(before) == before.size());
    file.close();
    TFileDialog dialog(nullptr, TFileDialog::TKind::Save);
    dialog.Filter = QStringLiteral("TemperaturLogg(*.Log)|*.Log");
    dialog.FileName = name;
    QObject polls;
    QStringList questions;
    OnModal<QMessageBox>(
        [&](QMessageBox* box) {
            questions << box->text();
            auto* files = qobject_cast<QFileDialog*>(box->parentWidget());
            box->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
            if (!replace && files)
                QMetaObject::invokeMethod(files, "reject", Qt::QueuedConnection);
        },
        &polls);
    OnModal<QFileDialog>([](QFileDialog* shown) { QMetaObject::invokeMethod(shown, "accept"); },
                         &polls);
    QString chosen;
    bool cancelled = false;
    QVERIFY(dialog.Open(
        nullptr, [&chosen](const QString& path) { chosen = path; },
        [&cancelled] { cancelled = true; }));
    QTRY_VERIFY(!chosen.isEmpty() || cancelled);
    QCOMPARE(questions.size(), 1);
    QVERIFY2(questions.constFirst().contains(QStringLiteral("gammal.Log")),
             qPrintable(questions.constFirst()));
    QCOMPARE(chosen, replace ? name : QString());
    QCOMPARE(cancelled, !replace);
    QCOMPARE(FileBytes(name), before);
}
