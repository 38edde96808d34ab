#pragma once

#include "portnames.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class TComSelectForm;
}
class QComboBox;

// The port prompt: lists every existing port n = 1..50 and lets the user
// pick one. Each entry starts with "COMn", followed by the device and, where
// the system knows it, the adapter; a port that cannot be opened now is still
// listed, marked busy or closed to the user. The network ports the user
// added follow by name; "Lägg till nätverksport…" adds one and "Ta bort
// nätverksport" removes the one chosen, both kept in the settings.
class TComSelectForm : public QDialog {
    Q_OBJECT

public:
    using TPortProbe = std::function<TPortState(int comNumber)>;

    // Fills the list with the ports that `probe` does not find missing (by
    // default a test open). The port `preferred` (the one just used) is
    // chosen beforehand if it is listed; else the first free USB adapter,
    // else the first entry.
    explicit TComSelectForm(QWidget* parent = nullptr, TPortProbe probe = {}, int preferred = 0);
    ~TComSelectForm() override;

    QComboBox* PortsComboBox() const;
    // The port number of the selected entry; 0 when the list is empty.
    int SelectedComNumber() const;

    // Shows the prompt modally; the chosen number, or none for Cancel, a
    // closed dialog or OK on an empty list.
    static std::optional<int> AskForPort(QWidget* parent, int preferred = 0);
    // Makes this the prompt of every port that opens without a number, over
    // the window the port belongs to (the active window for a port of no
    // window), offering the port's last number first.
    static void InstallAsPortPrompt();

private:
    void AddNetworkPort();
    void RemoveNetworkPort();

    std::unique_ptr<Ui::TComSelectForm> FUi;
};
