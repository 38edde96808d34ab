/*
 * Asks for the customer, site and technician before a service report is made, and keeps the
 * technician's name between runs in QSettings. Open offers the remembered technician when none is
 * given, then asks a test override or opens a self-deleting dialog. On confirmation the technician
 * is stored again and the visit passed to the callback; on cancel neither happens.
 */
#include "tservicereportdialog.h"

#include "tmessagebox.h"
#include "ui_tservicereportdialog.h"

#include <QPushButton>
#include <QSettings>

std::function<bool(TReportVisit&)> TServiceReportDialog::Override;

namespace {

const char* const kTechnicianKey = "Servicerapport/Tekniker";

QSettings Settings() {
    return QSettings(QStringLiteral("glodrik"), QStringLiteral("glodrik"));
}

} // namespace

TServiceReportDialog::TServiceReportDialog(const TReportVisit& given, QWidget* parent)
    : QDialog(parent), FUi(std::make_unique<Ui::TServiceReportDialog>()) {
    FUi->setupUi(this);
    QPushButton* make =
        FUi->ButtonBox->addButton(QString::fromUtf8("Skapa rapport…"), QDialogButtonBox::AcceptRole);
    FUi->ButtonBox->addButton(QStringLiteral("Avbryt"), QDialogButtonBox::RejectRole);
    make->setDefault(true);
    connect(FUi->ButtonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(FUi->ButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    FUi->EditCustomer->setText(given.Customer);
    FUi->EditSite->setText(given.Site);
    FUi->EditTechnician->setText(given.Technician);
}

TServiceReportDialog::~TServiceReportDialog() = default;

TReportVisit TServiceReportDialog::Visit() const {
    // Entries are trimmed, so a field of blanks becomes empty and the report leaves it out.
    return {FUi->EditCustomer->text().trimmed(), FUi->EditSite->text().trimmed(),
            FUi->EditTechnician->text().trimmed()};
}

QString TServiceReportDialog::RememberedTechnician() {
    return Settings().value(QLatin1String(kTechnicianKey)).toString();
}

void TServiceReportDialog::RememberTechnician(const QString& name) {
    QSettings settings = Settings();
    settings.setValue(QLatin1String(kTechnicianKey), name);
}

void TServiceReportDialog::Open(const TReportVisit& given, QWidget* parent, TDone done) {
    TReportVisit offered = given;
    // A technician given by the caller wins over the remembered one.
    if (offered.Technician.isEmpty())
        offered.Technician = RememberedTechnician();
    const auto confirmed = [done = std::move(done)](const TReportVisit& visit) {
        // The name is stored on every confirmation, even when empty, so clearing the field forgets
        // it.
        RememberTechnician(visit.Technician);
        if (done)
            done(visit);
    };
    if (Override) {
        // The override may edit `offered`; answering false stores nothing and skips `done`.
        if (Override(offered))
            confirmed(offered);
        return;
    }
    auto* dialog = new TServiceReportDialog(offered, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Visit() is read at acceptance, so it carries the user's edits; the dialog as context ends
    // the connection with it.
    connect(dialog, &QDialog::accepted, dialog,
            [dialog, confirmed] { confirmed(dialog->Visit()); });
    OpenWithoutLoop(dialog);
}
