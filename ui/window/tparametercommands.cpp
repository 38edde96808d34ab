/*
 * Loads and saves parameter files against the process image. Load picks a file with the shared
 * open dialog, and Review compares its values with the image and opens a review dialog whose
 * chosen rows are written through Applying. Save, while the link is up, flags every parameter
 * point for update and polls with FReadTimer through CheckReading until none has a pending update
 * or write; it then saves, or on link loss or timeout warns and saves nothing. FReading stops a
 * second Save from starting while the reading is under way. SaveNow refuses to save while any
 * point still shows the never-read text.
 */
#include "tparametercommands.h"

#include "linkview.h"
#include "logfile.h"
#include "networkports.h"
#include "parameterfile.h"
#include "parameterkeys.h"
#include "parameterreview.h"
#include "tapdcomport.h"
#include "tfiledialogs.h"
#include "tglodrikapplication.h"
#include "tmessagebox.h"
#include "tparameterreviewdialog.h"
#include "tprocessimage.h"
#include "tzuio.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QStatusBar>

namespace {

const char* const kParameterFilter = "Parameterfil (*.Txt)|*.Txt";
// How often CheckReading polls the points and refreshes the progress in the status bar.
constexpr int kProgressMs = 100;
constexpr int kMessageMs = 8000;

// The text of a box whose point was never read from the controller.
const QString kNeverRead = QStringLiteral("...");

} // namespace

// SaveDialog is a child of this object; FReadTimer is only set up here and starts with Save.
TParameterCommands::TParameterCommands(TProcessImage& image, const TLinkView& link,
                                       const TApdComPort& port, TFileDialog& openDialog,
                                       QStatusBar& statusBar, QWidget* window)
    : QObject(window), SaveDialog(new TFileDialog(this, TFileDialog::TKind::Save)), FImage(image),
      FLink(link), FPort(port), FOpenDialog(openDialog), FStatusBar(statusBar), FWindow(window) {
    SaveDialog->setObjectName(QStringLiteral("SaveDialogParametrar"));
    SaveDialog->Filter = QString::fromLatin1(kParameterFilter);
    SaveDialog->DefaultExt = QStringLiteral("Txt");
    FReadTimer.setInterval(kProgressMs);
    connect(&FReadTimer, &QTimer::timeout, this, &TParameterCommands::CheckReading);
}

// One point per entry of ParameterKeys, in that order, looked up afresh on each call.
QList<TZuIO*> TParameterCommands::Points() const {
    QList<TZuIO*> points;
    for (const ParameterKey& key : ParameterKeys())
        points.append(&ParameterPoint(FImage, key));
    return points;
}

void TParameterCommands::Load() {
    // A review still standing is brought to the front instead of a second one being opened.
    if (FReview && FReview->isVisible()) {
        FReview->raise();
        FReview->activateWindow();
        return;
    }
    TGlodrikApplication::Guarded([this] {
        // A name that does not exist is taken: the file is then created.
        TFilterScope scope(FOpenDialog, QStringLiteral("Parameterfil(*.Txt)|*.Txt"), false);
        FOpenDialog.Open(FWindow, [this](const QString& fileName) {
            // An existing file is reviewed at once; a new name is announced first, and Review runs
            // after that box only through IfAlive.
            if (QFileInfo::exists(fileName)) {
                Review(fileName);
                return;
            }
            TMessageBox::Show(TMessageBox::TKind::Information, QStringLiteral("Skapar ") + fileName,
                              FWindow, IfAlive(this, [this, fileName] { Review(fileName); }));
        });
    });
}

void TParameterCommands::Review(const QString& fileName) {
    TGlodrikApplication::Guarded([&] {
        const QList<TParameterRow> rows =
            ReviewParameters(ReadParameterFile(fileName), FImage, QLocale());
        if (!AnyKeyPresent(rows))
            return; // nothing in the file sets a point
        // Rows that would all leave the values as they are open no dialog, only this note.
        if (!AnyChange(rows)) {
            TMessageBox::Show(TMessageBox::TKind::Information,
                              QString::fromUtf8("Parameterfilen ändrar ingen parameter: "
                                                "värdena är redan desamma."),
                              FWindow);
            return;
        }
        // FReview is kept so that Load can find a standing review; the chosen rows go through
        // Applying, which applies them at once by default.
        FReview = TParameterReviewDialog::Open(
            fileName, rows, FWindow, IfAlive(this, [this](const QList<TParameterRow>& chosen) {
                Applying([&chosen] { ApplyParameters(chosen); });
            }));
    });
}

void TParameterCommands::Save() {
    if (FReading)
        return; // the reading already under way ends in the save
    // Without a link, what the image holds now is saved without a fresh reading.
    if (!FLink.Connected()) {
        SaveNow();
        return;
    }
    // What the controller holds now, not what was read some time ago.
    for (TZuIO* point : Points())
        point->UpdateRequest = true;
    // FReading is set and the clock started before the first check, so a reading that is already
    // complete saves at once and resets FReading.
    FReading = true;
    FReadClock.start();
    FReadTimer.start();
    CheckReading();
}

void TParameterCommands::CheckReading() {
    const QList<TZuIO*> points = Points();
    // A point counts as read once neither an update nor a pending write is left on it.
    const auto done = std::count_if(points.begin(), points.end(), [](const TZuIO* point) {
        return !point->UpdateRequest && !point->WriteRequest;
    });
    // With 40 points and 40 of them done, the timer stops and the dialog opens.
    if (done == points.size()) {
        FReadTimer.stop();
        FReading = false;
        FStatusBar.clearMessage();
        SaveNow();
        return;
    }
    // Checked after completeness, so a reading that finishes within the last tick still saves;
    // past ReadTimeoutMs (30000 by default) it gives up.
    if (!FLink.Connected() || FReadClock.elapsed() > ReadTimeoutMs) {
        FReadTimer.stop();
        FReading = false;
        FStatusBar.clearMessage();
        TMessageBox::Show(TMessageBox::TKind::Warning,
                          QString::fromUtf8("Parametrarna kunde inte läsas från styrningen. "
                                            "Ingen parameterfil sparades."),
                          FWindow);
        return;
    }
    // Shows, for example, "12 av 40".
    FStatusBar.showMessage(QString::fromUtf8("Läser parametrarna från styrningen: %1 av %2")
                               .arg(done)
                               .arg(points.size()));
}

void TParameterCommands::SaveNow() {
    TGlodrikApplication::Guarded([this] {
        for (const TZuIO* point : Points()) {
            // Points without an edit box are skipped; a single box still showing kNeverRead stops
            // the whole save.
            if (point->Edit() && point->Edit()->Text() == kNeverRead) {
                TMessageBox::Show(
                    TMessageBox::TKind::Information,
                    QString::fromUtf8("Styrningens parametrar har inte lästs än. Anslut till "
                                      "styrningen först och spara sedan parametrarna."),
                    FWindow);
                return;
            }
        }
        // Cleared so that the dialog does not offer the name of the last save.
        SaveDialog->FileName.clear();
        SaveDialog->Open(FWindow, [this](const QString& fileName) {
            TGlodrikApplication::Guarded([&] {
                // A COM number of 0 or below means that no port is chosen.
                const QString port = FPort.ComNumber() > 0 ? PortName(FPort.ComNumber())
                                                           : QString::fromUtf8("ingen vald");
                // Written whole or not at all, as a log file is.
                SaveLogFile(fileName, ParameterFileLines(FImage, port, Now(), QLocale()));
                FStatusBar.showMessage(QStringLiteral("Parametrarna sparade i ") + fileName,
                                       kMessageMs);
            });
        });
    });
}
