#include "tcomselectform.h"

#include "comdevices.h"
#include "networkports.h"
#include "networkportsettings.h"
#include "portnames.h"
#include "tapdcomport.h"
#include "tmessagebox.h"
#include "tnetworkportdialog.h"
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
    // The network ports the user added, after the serial ones.
    for (const int n : TNetworkPorts::Instance().Numbers()) {
        if (n == preferred)
            again = FUi->PortsComboBox->count();
        FUi->PortsComboBox->addItem(NetworkPortEntryText(*TNetworkPorts::Instance().Find(n)), n);
    }
    FUi->PortsComboBox->setCurrentIndex(again >= 0                        ? again
                                        : adapter >= 0                    ? adapter
                                        : FUi->PortsComboBox->count() > 0 ? 0
                                                                          : -1);
    connect(FUi->AddNetworkBtn, &QPushButton::clicked, this, &TComSelectForm::AddNetworkPort);
    connect(FUi->RemoveNetworkBtn, &QPushButton::clicked, this, &TComSelectForm::RemoveNetworkPort);
    connect(FUi->PortsComboBox, &QComboBox::currentIndexChanged, this,
            [this] { FUi->RemoveNetworkBtn->setEnabled(IsNetworkNumber(SelectedComNumber())); });
    FUi->RemoveNetworkBtn->setEnabled(IsNetworkNumber(SelectedComNumber()));
    // The list has the keys: Down and Up choose, Return confirms with OK.
    if (FUi->PortsComboBox->count() > 0)
        FUi->PortsComboBox->setFocus();
    else
        FUi->OkBtn->setFocus();
}

TComSelectForm::~TComSelectForm() = default;

void TComSelectForm::AddNetworkPort() {
    // Opened without a loop of its own: the prompt's loop goes on.
    auto* dialog = new TNetworkPortDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("NetworkPortDialog"));
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        const TNetworkPort port = dialog->Port();
        const int number = TNetworkPorts::Instance().Add(port);
        SaveNetworkPortAdded(port);
        const int at = FUi->PortsComboBox->findData(number);
        const QString text = NetworkPortEntryText(port);
        if (at >= 0) {
            FUi->PortsComboBox->setItemText(at, text);
            FUi->PortsComboBox->setCurrentIndex(at);
        } else {
            FUi->PortsComboBox->addItem(text, number);
            FUi->PortsComboBox->setCurrentIndex(FUi->PortsComboBox->count() - 1);
        }
        FUi->PortsComboBox->setFocus();
    });
    OpenWithoutLoop(dialog);
}

void TComSelectForm::RemoveNetworkPort() {
    const int number = SelectedComNumber();
    if (!IsNetworkNumber(number))
        return;
    if (const std::optional<TNetworkPort> port = TNetworkPorts::Instance().Find(number);
        port && port->Saved)
        SaveNetworkPortRemoved(port->Name);
    TNetworkPorts::Instance().Remove(number);
    FUi->PortsComboBox->removeItem(FUi->PortsComboBox->currentIndex());
}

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
    LoadNetworkPorts(); // with those another window added since
    TComSelectForm form(parent, {}, preferred);
    if (form.exec() != QDialog::Accepted)
        return std::nullopt;
    const int number = form.SelectedComNumber();
    if (number <= 0)
        return std::nullopt;
    return number;
}
