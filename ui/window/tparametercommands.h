#pragma once

#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class QStatusBar;
class QWidget;
class TApdComPort;
class TFileDialog;
class TLinkView;
class TProcessImage;
class TZuIO;

// The parameter commands of the "Fil" menu. "Ladda Parametrar" shows what a
// file would do before any point changes, and changes them only when the
// user says so. "Spara Parametrar" reads the parameters afresh while the
// link is up (with progress in the status bar) and saves them as a
// parameter file that "Ladda Parametrar" reads back to the same values.
class TParameterCommands : public QObject {
    Q_OBJECT

public:
    TParameterCommands(TProcessImage& image, const TLinkView& link, const TApdComPort& port,
                       TFileDialog& openDialog, QStatusBar& statusBar, QWidget* window);

    void Load();
    void Save();

    // The save dialog of parameter files.
    TFileDialog* SaveDialog;
    // When the parameters are read afresh before a save, how long they may take.
    int ReadTimeoutMs = 30000;
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };
    // Runs the writing of the values the user chose; by default at once.
    std::function<void(const std::function<void()>& apply)> Applying =
        [](const std::function<void()>& apply) { apply(); };

    bool Reading() const { return FReading; }

private:
    QList<TZuIO*> Points() const;
    void CheckReading();
    void SaveNow();
    // Shows what the file would change, and changes it once the user says so.
    void Review(const QString& fileName);

    TProcessImage& FImage;
    const TLinkView& FLink;
    const TApdComPort& FPort;
    TFileDialog& FOpenDialog;
    QStatusBar& FStatusBar;
    QWidget* FWindow;
    QTimer FReadTimer;
    QElapsedTimer FReadClock;
    bool FReading = false;
    QPointer<QDialog> FReview; // the review standing, or none
};
