#include "tfiledialogs.h"

#include "tmessagebox.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QStringList>

#include <memory>
#include <utility>

std::function<bool(TFileDialog&)> TFileDialog::ExecuteOverride;
std::function<bool(QPrinter&)> TPrintDialog::ExecuteOverride;

namespace {

// The folder last used for each kind of file during this run, by extension.
QHash<QString, QString>& UsedFolders() {
    static QHash<QString, QString> folders;
    return folders;
}

// Qt's own file dialog asks its questions (replace an existing file? a file
// not found) in boxes that run a loop of their own, which would hold the
// link like any other. This one asks the same questions, in Qt's words and
// translations, in boxes that do not, and stays open until they are answered.
class TFileDialogWithoutLoops : public QFileDialog {
public:
    TFileDialogWithoutLoops(QWidget* parent, const QString& title) : QFileDialog(parent, title) {
        setOption(QFileDialog::DontConfirmOverwrite);
    }

    void accept() override {
        const QStringList files = selectedFiles();
        const QFileInfo file(files.isEmpty() ? QString() : files.constFirst());
        if (std::exchange(FConfirmed, false) || files.isEmpty() || file.isDir()) {
            QFileDialog::accept();
            return;
        }
        if (acceptMode() == AcceptSave && file.exists()) {
            Ask(QMessageBox::Warning,
                QFileDialog::tr("%1 already exists.\nDo you want to replace it?")
                    .arg(file.fileName()),
                QMessageBox::Yes | QMessageBox::No);
            return;
        }
        if (acceptMode() == AcceptOpen && fileMode() == ExistingFile && !file.exists()) {
            Ask(QMessageBox::Warning,
                QFileDialog::tr(
                    "%1\nFile not found.\nPlease verify the correct file name was given.")
                    .arg(file.fileName()),
                QMessageBox::Ok);
            return;
        }
        QFileDialog::accept();
    }

private:
    // Yes accepts the dialog; anything else leaves it open for another name.
    void Ask(QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons) {
        auto* box = new QMessageBox(icon, windowTitle(), text, buttons, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        if (buttons & QMessageBox::No)
            box->setDefaultButton(QMessageBox::No);
        connect(box, &QDialog::finished, this, [this, box] {
            if (box->clickedButton() && box->clickedButton() == box->button(QMessageBox::Yes)) {
                FConfirmed = true;
                accept();
            }
        });
        OpenWithoutLoop(box);
    }

    bool FConfirmed = false;
};

} // namespace

TFileDialog::TFileDialog(QObject* Owner, TKind kind) : QObject(Owner), FKind(kind) {}

QString TFileDialog::FirstExtension(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    if (parts.size() < 2)
        return QString();
    QString pattern = parts[1].split(u';').constFirst().trimmed();
    if (pattern.startsWith(QLatin1String("*.")))
        pattern = pattern.mid(2);
    return pattern.contains(u'*') ? QString() : pattern;
}

void TFileDialog::ForgetFolders() {
    UsedFolders().clear();
}

QString TFileDialog::QtFilter(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts).join(u' ');
        // A description that already ends in its patterns shows them once.
        const QString shown = QStringLiteral("(%1)").arg(patterns);
        if (parts[i].trimmed().endsWith(shown))
            filters << parts[i].trimmed();
        else
            filters << QStringLiteral("%1 %2").arg(parts[i], shown);
    }
    return filters.join(QStringLiteral(";;"));
}

bool TFileDialog::Execute(QWidget* parent) {
    const QString kind = FirstExtension(Filter).toLower();
    if (FileName.isEmpty())
        InitialDir = UsedFolders().value(kind);
    bool chosen = false;
    if (ExecuteOverride) {
        chosen = ExecuteOverride(*this);
    } else {
        QStringList filters;
        QPointer<QFileDialog> dialog = MakeDialog(parent, filters);
        chosen = dialog->exec() == QDialog::Accepted && dialog && TakeChoice(*dialog, filters);
        delete dialog;
    }
    if (chosen && !FileName.isEmpty())
        UsedFolders().insert(kind, QFileInfo(FileName).absolutePath());
    return chosen;
}

bool TFileDialog::Open(QWidget* parent, std::function<void(const QString& fileName)> chosen,
                       std::function<void()> cancelled) {
    if (FStanding) {
        FStanding->raise();
        FStanding->activateWindow();
        return false;
    }
    const QString kind = FirstExtension(Filter).toLower();
    if (FileName.isEmpty())
        InitialDir = UsedFolders().value(kind);
    const auto take = [kind, chosen = std::move(chosen)](const QString& fileName) {
        if (!fileName.isEmpty())
            UsedFolders().insert(kind, QFileInfo(fileName).absolutePath());
        if (chosen)
            chosen(fileName);
    };
    if (ExecuteOverride) {
        if (ExecuteOverride(*this))
            take(FileName);
        else if (cancelled)
            cancelled();
        return true;
    }
    QStringList filters;
    QFileDialog* dialog = MakeDialog(parent, filters);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    FStanding = dialog;
    connect(dialog, &QDialog::finished, this,
            [this, dialog, filters, take, cancelled = std::move(cancelled)](int result) {
                FStanding = nullptr;
                if (result == QDialog::Accepted && TakeChoice(*dialog, filters))
                    take(FileName);
                else if (cancelled)
                    cancelled();
            });
    OpenWithoutLoop(dialog);
    return true;
}

QFileDialog* TFileDialog::MakeDialog(QWidget* parent, QStringList& filters) const {
    QFileDialog* dialog = new TFileDialogWithoutLoops(parent, Title);
    dialog->setAcceptMode(FKind == TKind::Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    const bool mustExist = FKind == TKind::Open && FileMustExist;
    dialog->setFileMode(mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    filters = QtFilter(Filter).split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    dialog->setNameFilters(filters);
    if (FilterIndex >= 1 && FilterIndex <= filters.size())
        dialog->selectNameFilter(filters[FilterIndex - 1]);
    // A default extension given as "*.ext" means "ext".
    QString extension = DefaultExt;
    if (extension.startsWith(QLatin1String("*.")))
        extension = extension.mid(2);
    else if (extension.startsWith(u'.'))
        extension = extension.mid(1);
    dialog->setDefaultSuffix(extension);
    // Another filter chosen: a name typed without an extension gets that
    // filter's own.
    QObject::connect(
        dialog, &QFileDialog::filterSelected, dialog, [dialog, extension](const QString& chosen) {
            const QString own =
                FirstExtension(QStringLiteral("|") + chosen.section(u'(', -1).chopped(1));
            dialog->setDefaultSuffix(own.isEmpty() ? extension : own);
        });
    if (!FileName.isEmpty()) {
        const QFileInfo file(FileName);
        dialog->setDirectory(file.absolutePath());
        dialog->selectFile(file.fileName());
    } else if (!InitialDir.isEmpty() && QDir(InitialDir).exists()) {
        dialog->setDirectory(InitialDir);
    }
    return dialog;
}

bool TFileDialog::TakeChoice(QFileDialog& dialog, const QStringList& filters) {
    if (dialog.selectedFiles().isEmpty())
        return false;
    FileName = dialog.selectedFiles().constFirst();
    FilterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return true;
}

bool TPrintDialog::Open(QWidget* parent, std::function<void(QPrinter& printer)> print) {
    if (FStanding) {
        FStanding->raise();
        FStanding->activateWindow();
        return false;
    }
    // The printer lives as long as the dialog that sets it up.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    if (ExecuteOverride) {
        if (ExecuteOverride(*printer) && print)
            print(*printer);
        return true;
    }
    auto* dialog = new QPrintDialog(printer.get(), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    FStanding = dialog;
    connect(dialog, &QDialog::finished, this,
            [this, printer, print = std::move(print)](int result) {
                FStanding = nullptr;
                if (result == QDialog::Accepted && print)
                    print(*printer);
            });
    OpenWithoutLoop(dialog);
    return true;
}
