#include "tnetworkportdialog.h"

#include "tmessagebox.h"
#include "ui_tnetworkportdialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>

TNetworkPortDialog::TNetworkPortDialog(QWidget* parent)
    : QDialog(parent), FUi(std::make_unique<Ui::TNetworkPortDialog>()) {
    FUi->setupUi(this);
    FUi->Buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    FUi->Buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Avbryt"));
    for (QLineEdit* edit : {FUi->Name, FUi->Host, FUi->CaFile, FUi->CertFile, FUi->KeyFile})
        connect(edit, &QLineEdit::textChanged, this, &TNetworkPortDialog::Check);
    connect(FUi->Port, &QSpinBox::valueChanged, this, &TNetworkPortDialog::Check);
    connect(FUi->Tls, &QCheckBox::toggled, this, &TNetworkPortDialog::Check);
    connect(FUi->BrowseCa, &QPushButton::clicked, this,
            [this] { Browse(FUi->CaFile, QString::fromUtf8("Välj CA-fil")); });
    connect(FUi->BrowseCert, &QPushButton::clicked, this,
            [this] { Browse(FUi->CertFile, QString::fromUtf8("Välj ditt certifikat")); });
    connect(FUi->BrowseKey, &QPushButton::clicked, this,
            [this] { Browse(FUi->KeyFile, QString::fromUtf8("Välj certifikatets nyckel")); });
    connect(FUi->Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(FUi->Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Check();
}

TNetworkPortDialog::~TNetworkPortDialog() = default;

TNetworkPort TNetworkPortDialog::Port() const {
    TNetworkPort port;
    port.Name = FUi->Name->text().trimmed();
    port.Host = FUi->Host->text().trimmed();
    port.Port = quint16(FUi->Port->value());
    port.Tls = FUi->Tls->isChecked();
    if (port.Tls) {
        port.CaFile = FUi->CaFile->text().trimmed();
        port.CertFile = FUi->CertFile->text().trimmed();
        port.KeyFile = FUi->KeyFile->text().trimmed();
    }
    return port;
}

void TNetworkPortDialog::SetPort(const TNetworkPort& port) {
    FUi->Name->setText(port.Name);
    FUi->Host->setText(port.Host);
    FUi->Port->setValue(port.Port);
    FUi->Tls->setChecked(port.Tls);
    FUi->CaFile->setText(port.CaFile);
    FUi->CertFile->setText(port.CertFile);
    FUi->KeyFile->setText(port.KeyFile);
}

void TNetworkPortDialog::Check() {
    const bool tls = FUi->Tls->isChecked();
    for (QWidget* field : std::initializer_list<QWidget*>{
             FUi->CaFile, FUi->CertFile, FUi->KeyFile, FUi->BrowseCa, FUi->BrowseCert,
             FUi->BrowseKey, FUi->CaLabel, FUi->CertLabel, FUi->KeyLabel})
        field->setEnabled(tls);
    const QString problem = Problem();
    FUi->Problem->setText(problem);
    FUi->Buttons->button(QDialogButtonBox::Ok)->setEnabled(problem.isEmpty());
}

void TNetworkPortDialog::Browse(QLineEdit* edit, const QString& title) {
    // Opened without a loop of its own: the link goes on meanwhile.
    auto* chooser = new QFileDialog(this, title, QFileInfo(edit->text()).path());
    chooser->setFileMode(QFileDialog::ExistingFile);
    chooser->setNameFilter(QString::fromUtf8("PEM-filer (*.pem *.crt *.key);;Alla filer (*)"));
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    connect(chooser, &QFileDialog::fileSelected, edit, &QLineEdit::setText);
    OpenWithoutLoop(chooser);
}
