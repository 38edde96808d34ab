/*
 * Lets the user pick a serial port in a modal dialog. The constructor lists each port number in
 * the configured range that the probe does not report missing, and stores the number as the
 * entry's data. AskForPort runs the dialog and reads that number back.
 */
#include "tcomselectform.h"

#include "comdevices.h"
#include "tapdcomport.h"
#include "ui_tcomselectform.h"

TComSelectForm::TComSelectForm(QWidget* parent, TPortProbe probe)
    : QDialog(parent), FUi(std::make_unique<Ui::TComSelectForm>()) {
    FUi->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    connect(FUi->OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(FUi->AbortBtn, &QPushButton::clicked, this, &QDialog::reject);
    // A probe given by the caller replaces the port query, so the list can be built without asking
    // the ports themselves.
    if (!probe)
        probe = &TApdComPort::PortState;
    for (int n = kFirstComNumber; n <= kLastComNumber; ++n) {
        const TPortState state = probe(n);
        if (state == TPortState::Missing)
            continue;
        const QString device = ComDevicePath(n);
        FUi->PortsComboBox->addItem(PortEntryText(n, device, AdapterOf(device), state), n);
    }
    // An index of -1 leaves nothing selected when no port was listed.
    FUi->PortsComboBox->setCurrentIndex(FUi->PortsComboBox->count() > 0 ? 0 : -1);
    FUi->OkBtn->setFocus();
}

TComSelectForm::~TComSelectForm() = default;

QComboBox* TComSelectForm::PortsComboBox() const {
    return FUi->PortsComboBox;
}

int TComSelectForm::SelectedComNumber() const {
    return FUi->PortsComboBox->currentData().toInt();
}

std::optional<int> TComSelectForm::AskForPort(QWidget* parent) {
    TComSelectForm form(parent);
    if (form.exec() != QDialog::Accepted)
        return std::nullopt;
    const int number = form.SelectedComNumber();
    // With nothing selected, currentData is invalid and toInt gives 0, so an empty list ends as no
    // port rather than as port 0.
    if (number <= 0)
        return std::nullopt;
    return number;
}
