#include "tcomselectform.h"

#include "comdevices.h"
#include "portnames.h"
#include "tapdcomport.h"
#include "ui_tcomselectform.h"

#include <QApplication>

TComSelectForm::TComSelectForm(QWidget* parent, TPortProbe probe, int preferred)
    : QDialog(parent), FUi(std::make_unique<Ui::TComSelectForm>()) {
    FUi->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    connect(FUi->OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(FUi->AbortBtn, &QPushButton::clicked, this, &QDialog::reject);
    if (!probe)
        probe = &TApdComPort::PortState;
    // A USB or ACM serial adapter is what a technician plugs in; a
    // computer's built-in port (ttyS0) usually answers nothing. The first
    // free adapter is chosen beforehand, else the first entry.
    int adapter = -1;
    int again = -1;
    for (int n = kFirstComNumber; n <= kLastComNumber; ++n) {
        const TPortState state = probe(n);
        if (state == TPortState::Missing)
            continue;
        if (n == preferred)
            again = FUi->PortsComboBox->count();
        const QString device = ComDevicePath(n);
        if (adapter < 0 && state == TPortState::Free && IsUsbSerialDevice(device))
            adapter = FUi->PortsComboBox->count();
        FUi->PortsComboBox->addItem(PortEntryText(n, device, AdapterOf(device), state), n);
    }
    FUi->PortsComboBox->setCurrentIndex(again >= 0                        ? again
                                        : adapter >= 0                    ? adapter
                                        : FUi->PortsComboBox->count() > 0 ? 0
                                                                          : -1);
    // The list has the keys: Down and Up choose, Return confirms with OK.
    if (FUi->PortsComboBox->count() > 0)
        FUi->PortsComboBox->setFocus();
    else
        FUi->OkBtn->setFocus();
}

TComSelectForm::~TComSelectForm() = default;

QComboBox* TComSelectForm::PortsComboBox() const {
    return FUi->PortsComboBox;
}

int TComSelectForm::SelectedComNumber() const {
    return FUi->PortsComboBox->currentData().toInt();
}

void TComSelectForm::InstallAsPortPrompt() {
    TApdComPort::PortPrompt = [](QObject* port) {
        const auto* apd = qobject_cast<TApdComPort*>(port);
        QWidget* window = QApplication::activeWindow();
        for (QObject* owner = port ? port->parent() : nullptr; owner; owner = owner->parent()) {
            if (auto* widget = qobject_cast<QWidget*>(owner)) {
                window = widget->window();
                break;
            }
        }
        return AskForPort(window, apd ? apd->LastComNumber() : 0);
    };
}

std::optional<int> TComSelectForm::AskForPort(QWidget* parent, int preferred) {
    TComSelectForm form(parent, {}, preferred);
    if (form.exec() != QDialog::Accepted)
        return std::nullopt;
    const int number = form.SelectedComNumber();
    if (number <= 0)
        return std::nullopt;
    return number;
}
