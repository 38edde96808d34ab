#pragma once

#include "networkports.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TNetworkPortDialog;
}
class QLineEdit;

// "Lägg till nätverksport…": a name, a host, a port and, for TLS, the CA
// file and the technician's certificate and key. "OK" is enabled only for
// a port that can be used (the label under the fields says what is wrong).
class TNetworkPortDialog : public QDialog {
    Q_OBJECT

public:
    explicit TNetworkPortDialog(QWidget* parent = nullptr);
    ~TNetworkPortDialog() override;

    TNetworkPort Port() const;
    void SetPort(const TNetworkPort& port);
    QString Problem() const { return NetworkPortProblem(Port()); }

private:
    void Check();
    void Browse(QLineEdit* edit, const QString& title);

    std::unique_ptr<Ui::TNetworkPortDialog> FUi;
};
