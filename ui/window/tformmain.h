#pragma once

#include <QDateTime>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

namespace Ui {
class TFormMain;
}
class QPlainTextEdit;
class QTimer;
class TChart;
class TLogSeries;
class TLiveLogs;
class QCloseEvent;
class TAboutBox;
class TLinkConnection;
class TRunComThread;
class TApdComPort;
class TFileDialog;
class THelpWindow;
class TPrintDialog;
class TParameterCommands;
class TArchiveCommand;
class TLogCommands;
class TCloseQuestion;
class TJournalOwner;
class TProcessImage;
class TPortStatus;
class TSilenceWatch;
class TStaleValues;
class TValueLooks;
class TWindowEvents;
class TWriteMarks;
class TZuIO;
class TZuIOList;

// The main window: the connection panel, the pages "Status",
// "Temperatur/Matning" and "Sekvensdiagram", the menus and the status bar,
// and the process image of the controller bound to its edit boxes and lamps.
class TFormMain : public QMainWindow {
    Q_OBJECT

public:
    explicit TFormMain(QWidget* parent = nullptr);
    ~TFormMain() override;

    Ui::TFormMain& Form() const { return *FUi; }
    TProcessImage& Image() const { return *FImage; }
    TZuIOList* IOList() const;

    // The link's port; opened only by "Anslut".
    TApdComPort* ComPort1;
    // Once a second while connected.
    QTimer* Timer1;
    TFileDialog* OpenDialog1; // program and parameter files
    TFileDialog* OpenDialog2; // log files to read
    TFileDialog* SaveDialog1; // log files to write
    TPrintDialog* PrintDialog1;
    // Shown by "Om"; made there when first asked for, unless given.
    TAboutBox* AboutBox = nullptr;

    // A point changed locally: prepare its write request.
    void IOChange(TZuIO* Sender);

    // The link (its logic lives in TLinkConnection and the classes it owns).
    TLinkConnection& Link() const { return *FLink; }
    bool SendMsg(const QByteArray& frame);
    void ScanNext();
    void ButtonStartClick();
    void Connect();
    void Disconnect();
    void ButtonUpdateAllClick();
    void CheckBoxStateLiveClick();
    void FormCreate();
    void FormClose();
    // The one-second tick: a sample of each log being recorded (if a reply
    // came since the last tick), then the photo-cell percentage and the
    // reply rate, whose count starts again.
    void Timer1Timer();
    TRunComThread* ComThread() const;

    void CheckBoxOverVer1_7Click();
    // "&Uppdatera Styrprogram": replace the controller's program through its boot loader.
    void UppdateraStyrprogram1Click();
    void Avsluta1Click();
    void Om1Click();
    void Hjlp2Click();
    // The help key: the topic of the focused control (or of the nearest
    // parent that has one), else the contents.
    void HelpKey();

    THelpWindow& HelpWindow();
    // The marks of writes still to be sent, and the watch on a silent controller.
    const TWriteMarks& WriteMarks() const { return *FWriteMarks; }
    TSilenceWatch& SilenceWatch() const { return *FSilenceWatch; }
    // Which boxes and lamps show a value that is no longer live.
    const TStaleValues& StaleValues() const { return *FStaleValues; }
    // The port in use, in the status bar.
    const TPortStatus& PortStatus() const { return *FPortStatus; }

    // The logs (their logic lives in TLiveLogs and the log-file functions).
    TLiveLogs& Logs() const { return *FLogs; }
    void ButtonRaderaTempClick();
    void ButtonRaderaStateClick();
    void ButtonSkrivUtTempClick();
    void ButtonSkrivUtStateClick();
    void ButtonCopyTempClick();
    void ButtonCopyStateClick();
    void ButtonSaveTempLoggToFileClick();
    void ButtonSaveStateLoggToFileClick();
    void ButtonGetTempLoggFromFileClick();
    void ButtonGetStateLoggFromFileClick();
    void ButtonExportTempCsvClick();
    void ButtonExportStateCsvClick();
    // The commands of each log page, its journal and whether it is saved.
    TLogCommands& TempLog() const { return *FTempLog; }
    TLogCommands& StateLog() const { return *FStateLog; }
    TArchiveCommand& Archive() const { return *FArchive; }
    TCloseQuestion& CloseQuestion() const { return *FCloseQuestion; }
    // At start: offers back the logs of a program that did not end cleanly.
    void OfferLeftJournals();
    // "&Ladda Parametrar": sets the points of a parameter file's values,
    // once the user has seen what it changes.
    void LaddaParametrar1Click();
    // "&Spara Parametrar": saves the controller's parameters as a parameter file.
    void SparaParametrar1Click();
    TParameterCommands& ParameterCommands() const { return *FParameters; }
    // The events of the run and the burner's figures, on the page "Händelser".
    TWindowEvents& Events() const { return *FEvents; }

    // The date and time a log file's header carries; tests fix it.
    static std::function<QDateTime()> Now;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void SetUpEditBoxes();
    void SetUpLogs();
    void ConnectLogControls();
    // Prints the chart of a log page, headed with the page's name.
    void PrintChart(TChart& chart, QWidget* page, const TLogCommands& log);

    std::unique_ptr<Ui::TFormMain> FUi;
    std::unique_ptr<TValueLooks> FValueLooks;
    std::unique_ptr<TWriteMarks> FWriteMarks;
    std::unique_ptr<TProcessImage> FImage;
    std::unique_ptr<TStaleValues> FStaleValues;
    TLinkConnection* FLink = nullptr;
    std::unique_ptr<TLiveLogs> FLogs;
    // The journals' owner outlives the journals.
    std::unique_ptr<TJournalOwner> FJournals;
    std::unique_ptr<TLogCommands> FTempLog;
    std::unique_ptr<TLogCommands> FStateLog;
    TArchiveCommand* FArchive = nullptr; // the window's child
    THelpWindow* FHelpWindow = nullptr;
    TSilenceWatch* FSilenceWatch = nullptr;
    TParameterCommands* FParameters = nullptr;
    TPortStatus* FPortStatus = nullptr;
    // Closing with unsaved logs: the question, and the saves it offers.
    TCloseQuestion* FCloseQuestion = nullptr;
    TWindowEvents* FEvents = nullptr;
    // The link's count of replies at the last tick.
    quint64 FRepliesAtTick = 0;
};

// The help topic of a control, as the help key uses it.
constexpr const char* kHelpContextProperty = "HelpContext";
