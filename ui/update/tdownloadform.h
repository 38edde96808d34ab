#pragma once

#include "lineexchange.h"
#include "recordcheck.h"

#include <QByteArray>
#include <QDialog>
#include <QList>

#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class TDownLoadForm;
}
class TApdComPort;

// The download dialog: shows the program file, sends it line by line to
// the controller's boot loader when "&Starta" is pressed, and reports the
// outcome. A file with a damaged record among the lines to be sent, or
// without an end record, is refused before the port opens. Has a serial
// port of its own; created by each run of the update command and freed
// when it closes. Its size does not follow the file name or the received
// characters, and its buttons' mnemonics click at once, like the mouse.
class TDownLoadForm : public QDialog {
    Q_OBJECT

public:
    explicit TDownLoadForm(QWidget* parent = nullptr);
    ~TDownLoadForm() override;

    Ui::TDownLoadForm& Form() const { return *FUi; }

    // Reads the file into the line list and shows its name and line count.
    // The records are checked against FAddressLimit (set it first): a
    // damaged file shows its fault in red in the status row, and "&Starta"
    // stays disabled.
    void LoadProgramFile(const QString& fileName);
    bool IsProgramLine(const QByteArray& line) const;
    DownloadResult SendLine(const QByteArray& line);
    void RunDownload();

    void ButtonStartClick();
    void ButtonAvbrytClick();
    void ButtonCloseClick();

    TApdComPort* ApdComPort1;
    QList<QByteArray> FLines;
    int FLineIndex = 0;
    int FAddressLimit = 0;
    bool FStop = false;

    // Told how each run ended: the status row's last text, or the error
    // that broke it off.
    std::function<void(const QString& result)> OnRunEnded;
    // Shows an error of the serial layer that broke a run off.
    static std::function<void(const QString& message)> ShowError;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    void FormClose();

    std::unique_ptr<Ui::TDownLoadForm> FUi;
    std::optional<TProgramFault> FFault; // of the file loaded
    bool FRunning = false;
    bool FCloseRequested = false;
};

// The texts of the final message boxes, LF CR line breaks included.
QString FinishedMessage();
QString NoReplyMessage();
QString EchoErrorMessage();
QString CannotProgramMessage();
