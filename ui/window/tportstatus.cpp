/*
 * Keeps a permanent label on the right of the status bar in step with the link. Switched shows the
 * port's text while connected. Opening shows a network port's name and address while its
 * connection is made. Otherwise the label is hidden.
 */
#include "tportstatus.h"

#include "networkports.h"
#include "tapdcomport.h"
#include "tlinkconnection.h"

#include <QLabel>
#include <QStatusBar>

TPortStatus::TPortStatus(TLinkConnection& link, const TApdComPort& port, QStatusBar& statusBar,
                         QObject* parent)
    : QObject(parent), FPort(port), FLabel(new QLabel(&statusBar)) {
    FLabel->setObjectName(QStringLiteral("LabelPort"));
    FLabel->hide();
    // A permanent item stands on the right and is never covered by hints.
    statusBar.addPermanentWidget(FLabel);
    connect(&link, &TLinkConnection::Switched, this, &TPortStatus::Show);
    connect(&link, &TLinkConnection::Opening, this, &TPortStatus::ShowOpening);
}

QString TPortStatus::Text() const {
    // isVisibleTo the status bar follows the label's own shown state, so the result holds even
    // while the window is hidden.
    return FLabel->isVisibleTo(FLabel->parentWidget()) ? FLabel->text() : QString();
}

QString TPortStatus::TextFor(const TApdComPort& port) {
    return QStringLiteral("%1 – %2, %3")
        .arg(PortName(port.ComNumber()), port.DevicePath(), port.SettingsText());
}

void TPortStatus::Show(bool connected) {
    // The text is only replaced when connected; a hidden label keeps its old text.
    if (connected)
        FLabel->setText(TextFor(FPort));
    FLabel->setVisible(connected);
}

void TPortStatus::ShowOpening(bool underWay) {
    // Only COM numbers that TNetworkPorts knows show anything while opening.
    const std::optional<TNetworkPort> port = TNetworkPorts::Instance().Find(FPort.ComNumber());
    if (underWay && port)
        FLabel->setText(
            QString::fromUtf8("Ansluter till %1 – %2 …").arg(port->Name, port->Address()));
    FLabel->setVisible(underWay && port);
}
