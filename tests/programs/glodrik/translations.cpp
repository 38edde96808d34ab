// Qt's own texts in Swedish: every button, label and menu entry of the
// standard dialogs and context menus the program shows. Run once under
// LANG=C and once under a Swedish locale: the texts must not depend on it.

#include "testsupport.h"
#include "tfiledialogs.h"
#include "tglodrikapplication.h"
#include "tmessagebox.h"
#include "tswedishtranslations.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// English words of Qt's standard texts; none may be shown.
const QStringList kEnglishWords = {
    "Yes",       "No",      "Cancel",    "Open",      "Save",    "Look",     "File",
    "Files",     "name",    "type",      "Undo",      "Redo",    "Cut",      "Copy",
    "Paste",     "Delete",  "Select",    "All",       "Print",   "Printer",  "Properties",
    "Options",   "Pages",   "Copies",    "Close",     "Apply",   "Reset",    "Help",
    "Abort",     "Retry",   "Ignore",    "Discard",   "Back",    "Forward",  "Parent",
    "Directory", "Folder",  "New",       "Name",      "Size",    "Type",     "Date",
    "Modified",  "Details", "Show",      "Hide",      "found",   "Location", "Preview",
    "Output",    "Color",   "Grayscale", "Reverse",   "Collate", "range",    "Selection",
    "Even",      "Odd",     "Current",   "Page",      "Local",   "Write",    "Computer",
    "Sidebar",   "Please",  "verify",    "Rename",    "Go",      "detail",   "list",
    "view",      "Create",  "places",    "bookmarks", "replace", "exists",   "Settings",
};

// Every text a person sees on `window` and its children: window title,
// buttons with their tool tips, labels, list entries, column headings.
QStringList ShownTexts(QWidget* window) {
    QStringList texts{window->windowTitle()};
    for (auto* button : window->findChildren<QAbstractButton*>())
        texts << button->text() << button->toolTip();
    for (auto* label : window->findChildren<QLabel*>())
        texts << label->text();
    for (auto* list : window->findChildren<QComboBox*>()) {
        for (int i = 0; i < list->count(); ++i)
            texts << list->itemText(i);
    }
    for (auto* header : window->findChildren<QHeaderView*>()) {
        if (!header->model())
            continue;
        for (int i = 0; i < header->count(); ++i)
            texts << header->model()
                         ->headerData(i, header->orientation(), Qt::DisplayRole)
                         .toString();
    }
    return texts;
}

QStringList MenuTexts(QMenu* menu) {
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << action->text();
    return texts;
}

// The English words found in `texts`, each with the text it stands in.
QStringList EnglishIn(const QStringList& texts) {
    QStringList found;
    for (QString text : texts) {
        text.remove(u'&');
        const QStringList words =
            text.split(QRegularExpression(QStringLiteral("[^\\p{L}]+")), Qt::SkipEmptyParts);
        for (const QString& word : words) {
            if (kEnglishWords.contains(word, Qt::CaseInsensitive))
                found << QStringLiteral("%1 (in \"%2\")").arg(word, text);
        }
    }
    found.removeDuplicates();
    return found;
}

} // namespace

class TestTranslations : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void localeStaysTheUsers();
    void englishWordsAreRecognised();
    void noEnglishShown_data();
    void noEnglishShown();
    void prescribedTextsStay();

private:
    QStringList FMissing;
};

void TestTranslations::initTestCase() {
    FMissing = TSwedishTranslations::Install(*QCoreApplication::instance());
    qInfo("LANG=%s", qgetenv("LANG").constData());
}

// Only the texts are fixed to Swedish: numbers still follow the user's settings.
void TestTranslations::localeStaysTheUsers() {
    QVERIFY2(FMissing.isEmpty(), qPrintable(FMissing.join(u',')));
    QCOMPARE(QLocale().name(), QLocale::system().name());
}

// The check itself finds what it is meant to find.
void TestTranslations::englishWordsAreRecognised() {
    QCOMPARE(EnglishIn({"&Yes"}).size(), 1);
    QCOMPARE(EnglishIn({"Files of type:"}).size(), 2);
    QCOMPARE(EnglishIn({"Cu&t\tCtrl+X"}).size(), 1);
    QVERIFY(EnglishIn({"&Ja", "Filer av typen:", "Klipp &ut\tCtrl+X", "OK"}).isEmpty());
}

void TestTranslations::noEnglishShown_data() {
    QTest::addColumn<QString>("what");
    QTest::newRow("message box") << "message box";
    QTest::newRow("yes/no question") << "question";
    QTest::newRow("open dialog") << "open dialog";
    QTest::newRow("file not found") << "file not found";
    QTest::newRow("save dialog") << "save dialog";
    QTest::newRow("print dialog") << "print dialog";
    QTest::newRow("edit box menu") << "edit box menu";
    QTest::newRow("text field menu") << "text field menu";
}

void TestTranslations::noEnglishShown() {
    QFETCH(QString, what);
    QStringList texts;
    QObject polls;
    QTemporaryDir folder;
    const auto takeDialog = [&](QWidget* dialog) {
        // The hidden parts too (details, the print dialog's options).
        texts << ShownTexts(dialog);
        QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    };
    if (what == "message box") {
        QMessageBox box(QMessageBox::Warning, "Glodrik", "Text",
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::Ok |
                            QMessageBox::Save | QMessageBox::Open | QMessageBox::Close |
                            QMessageBox::Discard | QMessageBox::Retry | QMessageBox::Ignore |
                            QMessageBox::Abort | QMessageBox::Help);
        box.setDetailedText("Detaljer");
        OnModal<QMessageBox>([&](QMessageBox* shown) { takeDialog(shown); }, &polls);
        box.exec();
    } else if (what == "question") {
        OnModal<QMessageBox>([&](QMessageBox* shown) { takeDialog(shown); }, &polls);
        TMessageBox::AskAndWait(TMessageBox::TKind::Warning, "Fråga?", nullptr);
    } else if (what == "open dialog" || what == "save dialog") {
        TFileDialog dialog(nullptr, what == "open dialog" ? TFileDialog::TKind::Open
                                                          : TFileDialog::TKind::Save);
        dialog.Filter = "TemperaturLogg(*.Log)|*.Log";
        dialog.FileName = folder.filePath("a.Log");
        OnModal<QFileDialog>(
            [&](QFileDialog* shown) {
                // The entries of the file list's own menu are the dialog's actions.
                for (QAction* action : shown->findChildren<QAction*>())
                    texts << action->text();
                takeDialog(shown);
            },
            &polls);
        dialog.Execute(nullptr);
    } else if (what == "file not found") {
        TFileDialog dialog(nullptr, TFileDialog::TKind::Open);
        dialog.Filter = "TemperaturLogg(*.Log)|*.Log";
        dialog.FileName = folder.filePath("saknas.Log");
        OnModal<QFileDialog>(
            [&](QFileDialog* shown) {
                OnModal<QMessageBox>(
                    [&, shown](QMessageBox* warning) {
                        texts << warning->text();
                        takeDialog(warning);
                        QMetaObject::invokeMethod(shown, "reject", Qt::QueuedConnection);
                    },
                    &polls);
                static_cast<QDialog*>(shown)->accept(); // the name does not exist: a warning
            },
            &polls);
        dialog.Execute(nullptr);
        QVERIFY(!texts.isEmpty());
        QVERIFY2(texts.first().contains("saknas.Log"), qPrintable(texts.first()));
    } else if (what == "print dialog") {
        OnModal<QPrintDialog>([&](QPrintDialog* shown) { takeDialog(shown); }, &polls);
        TPrintDialog dialog(nullptr);
        QVERIFY(dialog.Open(nullptr, {}));
        QTRY_VERIFY(!dialog.Standing());
    } else if (what == "edit box menu") {
        QLineEdit edit("12");
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        texts << MenuTexts(menu.get());
    } else if (what == "text field menu") {
        QPlainTextEdit memo("Fri text");
        std::unique_ptr<QMenu> menu(memo.createStandardContextMenu());
        texts << MenuTexts(menu.get());
    }
    texts.removeAll(QString());
    QVERIFY2(texts.size() > 1, qPrintable(texts.join(u'|')));
    const QStringList english = EnglishIn(texts);
    QVERIFY2(english.isEmpty(), qPrintable(english.join(QStringLiteral(", "))));
}

// The texts the program prescribes itself stay as they are, English ones too.
void TestTranslations::prescribedTextsStay() {
    QCOMPARE(QCoreApplication::translate("TComSelectForm", "Cancel"), QStringLiteral("Cancel"));
    QCOMPARE(QCoreApplication::translate("TComSelectForm", "Select Port"),
             QStringLiteral("Select Port"));
    QCOMPARE(QCoreApplication::translate("TAboutBox", "About"), QStringLiteral("About"));
}

int main(int argc, char** argv) {
    TGlodrikApplication application(argc, argv);
    return RunTest<TestTranslations>(argc, argv);
}

#include "translations.moc"
