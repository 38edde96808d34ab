#include "tarchivedialog.h"

#include "tmessagebox.h"
#include "ui_tarchivedialog.h"

#include <QDir>
#include <QFileDialog>
#include <QPushButton>

TArchiveDialog::TArchiveDialog(const QString& folder, QDate last, QWidget* parent)
    : QDialog(parent), FUi(std::make_unique<Ui::TArchiveDialog>()) {
    FUi->setupUi(this);
    FUi->Buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    FUi->Buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Avbryt"));
    SetFolder(folder);
    SetSpan(last.addDays(-6), last);
    connect(FUi->Folder, &QLineEdit::textChanged, this, &TArchiveDialog::Check);
    connect(FUi->First, &QDateEdit::dateChanged, this, &TArchiveDialog::Check);
    connect(FUi->Last, &QDateEdit::dateChanged, this, &TArchiveDialog::Check);
    connect(FUi->Browse, &QPushButton::clicked, this, [this] {
        // Opened without a loop of its own: the link goes on meanwhile.
        auto* chooser = new QFileDialog(this, QString::fromUtf8("Välj arkivets mapp"), Folder());
        chooser->setFileMode(QFileDialog::Directory);
        chooser->setOption(QFileDialog::ShowDirsOnly);
        chooser->setAttribute(Qt::WA_DeleteOnClose);
        connect(chooser, &QFileDialog::fileSelected, this, &TArchiveDialog::SetFolder);
        OpenWithoutLoop(chooser);
    });
    connect(FUi->Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(FUi->Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Check();
}

TArchiveDialog::~TArchiveDialog() = default;

QString TArchiveDialog::Folder() const {
    return FUi->Folder->text().trimmed();
}

QDate TArchiveDialog::First() const {
    return FUi->First->date();
}

QDate TArchiveDialog::Last() const {
    return FUi->Last->date();
}

void TArchiveDialog::SetSpan(QDate first, QDate last) {
    FUi->First->setDate(first);
    FUi->Last->setDate(last);
}

void TArchiveDialog::SetFolder(const QString& folder) {
    FUi->Folder->setText(folder);
}

QString TArchiveDialog::Problem() const {
    if (Folder().isEmpty() || !QDir(Folder()).exists())
        return QString::fromUtf8("Mappen finns inte.");
    if (First() > Last())
        return QString::fromUtf8("Från-datumet är efter till-datumet.");
    return {};
}

bool TArchiveDialog::Acceptable() const {
    return Problem().isEmpty();
}

void TArchiveDialog::Check() {
    FUi->Problem->setText(Problem());
    FUi->Buttons->button(QDialogButtonBox::Ok)->setEnabled(Acceptable());
}
