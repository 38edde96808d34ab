#include "tlogcommands.h"

#include "csvfile.h"
#include "freetext.h"
#include "logfile.h"
#include "sampletimes.h"
#include "tchart.h"
#include "tchartmenu.h"
#include "tchartreadout.h"
#include "tfiledialogs.h"
#include "tglodrikapplication.h"
#include "tmessagebox.h"

#include <QLocale>
#include <QPlainTextEdit>

#include <algorithm>
#include <utility>

namespace {

const char* const kCsvFilter = "CSV-fil(*.csv)|*.csv";
const char* const kImageFilter = "PNG-bild(*.png)|*.png|PDF-dokument(*.pdf)|*.pdf";

bool SameLength(const QList<TChartSeries*>& series) {
    return std::all_of(series.begin(), series.end(), [&](const TChartSeries* one) {
        return one->Count() == series.constFirst()->Count();
    });
}

} // namespace

TLogCommands::TLogCommands(TLogPage page, const TProcessImage& image, TJournalOwner& journals,
                           TFileDialog& saveDialog, TFileDialog& openDialog, QWidget* window)
    : FPage(std::move(page)), FImage(image), FJournal(journals, FPage.Extension),
      FSaveDialog(saveDialog), FOpenDialog(openDialog), FWindow(window),
      FReadout(new TChartReadout(*FPage.Chart)), FMenu(new TChartMenu(*FPage.Chart)) {
    connect(FPage.Memo, &QPlainTextEdit::textChanged, this, [this] { FMemoChanged = true; });
    FReadout->SampleTime = [times = FPage.Times](int index) { return times->At(index); };
    FMenu->SaveImage = [this](TChart&) { SaveChartImage(); };
}

QStringList TLogCommands::HeadLines() const {
    // A log file's lines without rows: the header and the free text.
    const QLocale locale;
    return LogFileLines(LoggHeaderLines(FImage, QStringLiteral("!"), Now(), locale),
                        FreeTextLines(*FPage.Memo), {}, locale);
}

void TLogCommands::WriteJournal() {
    FJournal.Write(HeadLines(), LogDataRows(FPage.Series, QLocale()));
    FMemoChanged = false;
    FJournalFailed = false;
}

void TLogCommands::ShowJournalError(const std::exception& error) {
    // Shown once, not at every tick; a whole write tries again a minute on.
    FRetryIn = kJournalRetryTicks;
    if (FJournalFailed)
        return;
    FJournalFailed = true;
    TGlodrikApplication::ShowException(error);
}

void TLogCommands::Sample() {
    FPage.TakeSample();
    FUnsaved = true;
    try {
        if (FJournalFailed && --FRetryIn > 0)
            return;
        if (!FJournal.Exists() && !FJournalFailed && SameLength(FPage.Series))
            AdoptSavedFile();
        // A new row is appended. The whole log is written when the journal
        // starts, after it failed, or when rows of a file left the series of
        // unequal length (a row then is not the last values); a changed free
        // text gets a new head before the rows on disk.
        if (!FJournal.Exists() || FJournalFailed || !SameLength(FPage.Series)) {
            WriteJournal();
            return;
        }
        if (FMemoChanged) {
            FJournal.ReplaceHead(HeadLines());
            FMemoChanged = false;
        }
        FJournal.Append(
            LogDataRow(FPage.Series, FPage.Series.constFirst()->Count() - 1, QLocale()));
    } catch (const std::exception& error) {
        ShowJournalError(error);
    }
}

bool TLogCommands::AdoptSavedFile() {
    const std::optional<TSavedFile> saved = std::exchange(FSaved, std::nullopt);
    if (!saved)
        return false;
    const QFileInfo file(saved->Path);
    if (!file.exists() || file.size() != saved->Size || file.lastModified() != saved->Modified)
        return false;
    FJournal.Adopt(saved->Path, saved->HeadSize);
    return true;
}

void TLogCommands::Erase() {
    if (!FUnsaved) {
        EraseNow();
        return;
    }
    if (FQuestion && FQuestion->isVisible()) {
        FQuestion->raise();
        return;
    }
    FQuestion = TMessageBox::Ask(TMessageBox::TKind::Warning,
                                 QString::fromUtf8("Loggen är inte sparad. Radera ändå?"), FWindow,
                                 TMessageBox::TDefault::No, IfAlive(this, [this] { EraseNow(); }));
}

void TLogCommands::EraseNow() {
    FPage.EraseLog();
    FJournal.Remove();
    FSaved.reset();
    FUnsaved = false;
}

void TLogCommands::SaveAs(const QString& filter,
                          const std::function<void(const QString& path)>& write) {
    TGlodrikApplication::Guarded([&] {
        TFilterScope scope(FSaveDialog, filter, true, TFilterScope::TExtension::Own);
        FSaveDialog.Open(FWindow, IfAlive(this, [write](const QString& path) {
                             TGlodrikApplication::Guarded([&] { write(path); });
                         }));
    });
}

void TLogCommands::Save() {
    SaveAs(FPage.Filter, [this](const QString& path) {
        const QStringList head = HeadLines();
        // The new file replaces an existing one only once it is complete.
        SaveLogFile(path, LogFileLines(head, {}, FPage.Series, QLocale()));
        FJournal.Remove();
        FUnsaved = false;
        FMemoChanged = false;
        const QFileInfo file(path);
        FSaved = TSavedFile{path, file.size(), file.lastModified(), LogFileText(head).size()};
    });
}

void TLogCommands::Load(const QStringList& lines) {
    FPage.EraseLog();
    FJournal.Remove();
    FSaved.reset();
    FUnsaved = false;
    FPage.Memo->clear();
    QStringList memoLines;
    const auto addMemoLine = [&memoLines](const QString& line) { memoLines << line; };
    const auto showMemo = [&] {
        if (!memoLines.isEmpty())
            SetFreeTextLines(*FPage.Memo, memoLines);
    };
    const QLocale locale;
    try {
        for (const QString& line : lines)
            FPage.ReadLine(line, FPage.Series, addMemoLine, locale);
    } catch (...) {
        showMemo(); // what was read before the bad row stays
        throw;
    }
    showMemo();
}

void TLogCommands::Read() {
    TGlodrikApplication::Guarded([&] {
        TFilterScope scope(FOpenDialog, FPage.Filter, true, TFilterScope::TExtension::Own);
        FOpenDialog.Open(FWindow, IfAlive(this, [this](const QString& path) {
                             // Only a file that could be read replaces the log.
                             TGlodrikApplication::Guarded(
                                 [&] { Load(ReadLogFileLines(path)); });
                         }));
    });
}

void TLogCommands::ExportCsv() {
    SaveAs(QString::fromLatin1(kCsvFilter), [this](const QString& path) {
        SaveWholeFile(path, LogCsvText(FPage.Series, *FPage.Times, QLocale()));
    });
}

void TLogCommands::SaveChartImage() {
    SaveAs(QString::fromLatin1(kImageFilter),
           [this](const QString& path) { FPage.Chart->SaveImage(path); });
}

void TLogCommands::Restore(const QString& journalPath) {
    TGlodrikApplication::Guarded([&] {
        Load(ReadLogFileLines(journalPath));
        // Taken live and never saved: still unsaved, and journaled as ours
        // before the left journal goes.
        FUnsaved = true;
        WriteJournal();
        QFile::remove(journalPath);
    });
}

void OfferLeftJournals(const QList<TLogCommands*>& logs, QWidget* window) {
    TGlodrikApplication::Guarded([&] {
        for (const TLeftJournal& left : LeftJournals()) {
            const auto log = std::find_if(logs.begin(), logs.end(), [&](const TLogCommands* one) {
                return one->Extension() == left.Extension;
            });
            if (log == logs.end())
                continue;
            const QString question =
                QString::fromUtf8("Glodrik avslutades utan att loggen sparades. Återställa "
                                  "loggen från %1 (%2 värden)?")
                    .arg(LogDateTime(left.LastWritten, QLocale()))
                    .arg(left.Rows);
            if (TMessageBox::AskAndWait(TMessageBox::TKind::Warning, question, window,
                                        TMessageBox::TDefault::Yes)) {
                (*log)->Restore(left.Path);
            } else {
                TGlodrikApplication::Guarded([&] {
                    TMessageBox::ShowAndWait(TMessageBox::TKind::Information,
                                             QStringLiteral("Loggen finns kvar i filen ") +
                                                 KeepLeftJournal(left),
                                             window);
                });
            }
        }
    });
}

bool AnyUnsaved(const QList<const TLogCommands*>& logs) {
    return std::any_of(logs.begin(), logs.end(),
                       [](const TLogCommands* log) { return log->Unsaved(); });
}

QMessageBox* AskToDiscardLogs(QWidget* window, std::function<void()> discard) {
    return TMessageBox::Ask(TMessageBox::TKind::Warning,
                            QString::fromUtf8("Loggarna är inte sparade. Avsluta ändå?"), window,
                            TMessageBox::TDefault::No, std::move(discard));
}
