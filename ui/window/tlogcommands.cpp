#include "tlogcommands.h"

#include "csvfile.h"
#include "eventlines.h"
#include "freetext.h"
#include "logfile.h"
#include "logfilereader.h"
#include "sampletimes.h"
#include "tchart.h"
#include "tchartmenu.h"
#include "tchartreadout.h"
#include "tfiledialogs.h"
#include "tglodrikapplication.h"
#include "tmessagebox.h"
#include "tprogressjob.h"

#include <QLocale>
#include <QPlainTextEdit>
#include <QScopeGuard>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

const char* const kCsvFilter = "CSV-fil(*.csv)|*.csv";
const char* const kImageFilter = "PNG-bild(*.png)|*.png|PDF-dokument(*.pdf)|*.pdf";

} // namespace

TLogCommands::TLogCommands(TLogPage page, const TProcessImage& image, TJournalOwner& journals,
                           TFileDialog& saveDialog, TFileDialog& openDialog, QWidget* window)
    : FPage(std::move(page)), FImage(image), FJournal(journals, FPage.Extension),
      FSaveDialog(saveDialog), FOpenDialog(openDialog), FWindow(window),
      FReadout(new TChartReadout(*FPage.Chart)), FMenu(new TChartMenu(*FPage.Chart)),
      FRecorder(FJournal, FPage.Series, [this] { return HeadLines(); }) {
    connect(FPage.Memo, &QPlainTextEdit::textChanged, this, [this] { FRecorder.HeadChanged(); });
    FRecorder.OnError = [](const std::exception& error) {
        TGlodrikApplication::ShowException(error);
    };
    FReadout->SampleTime = [times = FPage.Times](int index) { return times->At(index); };
    FMenu->SaveImage = [this](TChart&) { SaveChartImage(); };
}

QStringList TLogCommands::HeadLines() const {
    // A log file's lines without rows: the header and the free text.
    const QLocale locale;
    QStringList head = LoggHeaderLines(FImage, QStringLiteral("!"), Now(), locale);
    if (FPage.EventLines)
        head += FPage.EventLines(LogRowCount(FPage.Series));
    return LogFileLines(head, FreeTextLines(*FPage.Memo), {}, locale);
}

void TLogCommands::Sample() {
    if (FReading)
        return; // the log is being replaced by a file's
    FPage.TakeSample();
    FUnsaved = true;
    FRecorder.Tick();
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
    FFileVersion.reset();
    FJournal.Remove();
    FRecorder.Forget();
    FUnsaved = false;
}

void TLogCommands::SaveAs(const QString& filter,
                          const std::function<void(const QString& path)>& write,
                          const std::function<void()>& notSaved, const QString& title) {
    const std::function<void()> fail = notSaved ? notSaved : [] {};
    bool opened = false;
    TGlodrikApplication::Guarded([&] {
        TFilterScope scope(FSaveDialog, filter, true, TFilterScope::TExtension::Own);
        // The shared dialog's own title again for the next save.
        const QString ownTitle = FSaveDialog.Title;
        const auto restore = qScopeGuard([&] { FSaveDialog.Title = ownTitle; });
        if (!title.isEmpty())
            FSaveDialog.Title = title;
        opened =
            FSaveDialog.Open(FWindow,
                             IfAlive(this,
                                     [write, fail](const QString& path) {
                                         if (!TGlodrikApplication::Guarded([&] { write(path); }))
                                             fail();
                                     }),
                             IfAlive(this, fail));
    });
    // Another command's dialog stands: this save does not happen.
    if (!opened)
        fail();
}

void TLogCommands::WriteFile(const QString& path, const QString& label, const QByteArray& head,
                             const TRowFileWriter::TRowText& rowText,
                             std::function<void(qsizetype)> saved, std::function<void()> notSaved) {
    const qsizetype rows = LogRowCount(FPage.Series);
    // Samples taken meanwhile are appended behind the rows being written.
    auto writer = std::make_shared<TRowFileWriter>(path, head, rows, rowText);
    constexpr qsizetype kRowsPerStep = 4096;
    FJob = TProgressJob::Run(
        this, FWindow, label, rows > LargeLogRows,
        {[writer] { return writer->Step(kRowsPerStep); },
         [writer] { return writer->Rows() ? double(writer->Written()) / writer->Rows() : 1.0; },
         // Only now does the file take the target's place: given up
         // before, it leaves the old file.
         [writer, saved = std::move(saved), rows] {
             writer->Commit();
             saved(rows);
         },
         notSaved, notSaved});
}

void TLogCommands::Save(std::function<void(bool saved)> done, const QString& title) {
    if (!done)
        done = [](bool) {};
    const auto notSaved = [done] { done(false); };
    SaveAs(
        FPage.Filter,
        [this, done, notSaved](const QString& path) {
            const QByteArray headText = LogFileText(HeadLines());
            // The new file replaces an existing one only once it is complete.
            WriteFile(
                path, QStringLiteral("Sparar ") + path, headText,
                [this, locale = QLocale()](qsizetype row, QByteArray& out) {
                    AppendLogRow(out, FPage.Series, row, locale);
                },
                [this, path, headSize = headText.size(), done](qsizetype rows) {
                    // Samples that came while it was written are not in the
                    // file: the log stays unsaved, and its journal stays.
                    if (LogRowCount(FPage.Series) == rows) {
                        FJournal.Remove();
                        FUnsaved = false;
                        FRecorder.Saved(path, headSize);
                    }
                    done(!FUnsaved);
                },
                notSaved);
        },
        notSaved, title);
}

void TLogCommands::TakeOver(TLogFileReader& reader, bool whole) {
    // The journal of the log replaced goes only with a file read whole; a
    // file that stopped at a bad line leaves what it read before, and the
    // log it replaced is kept as a log file, not lost with its journal.
    QString kept;
    if (whole)
        FJournal.Remove();
    else if (FJournal.Exists()) {
        try {
            kept = FJournal.Keep();
        } catch (const std::exception&) {
            // Left where it is, under this program's lock: offered back at
            // the next start.
        }
    }
    FPage.EraseLog();
    FRecorder.Forget();
    FUnsaved = false;
    FFileVersion = reader.Version();
    for (qsizetype k = 0; k < FPage.Series.size(); ++k)
        FPage.Series[k]->TakeValues(std::move(reader.Values()[size_t(k)]));
    // A file saved with events keeps its samples' times: the events are
    // placed on them, and the readout shows the clock.
    if (FPage.Times)
        ApplySampleRuns(reader.Events().Times, LogRowCount(FPage.Series), *FPage.Times);
    FPage.Memo->clear();
    if (!reader.MemoLines().isEmpty())
        SetFreeTextLines(*FPage.Memo, reader.MemoLines());
    if (FPage.EventsRead)
        FPage.EventsRead(reader.Events());
    if (!kept.isEmpty())
        TMessageBox::Show(TMessageBox::TKind::Information,
                          QString::fromUtf8("Den tidigare loggen finns kvar i filen ") + kept,
                          FWindow);
}

void TLogCommands::TakeArchive(std::vector<TSeriesData>& values, const QDateTime& start,
                               const QList<TEvent>& events) {
    FJournal.Remove();
    FPage.EraseLog();
    FRecorder.Forget();
    FUnsaved = false;
    FFileVersion.reset();
    for (qsizetype k = 0; k < FPage.Series.size() && k < qsizetype(values.size()); ++k)
        FPage.Series[k]->TakeValues(std::move(values[size_t(k)]));
    if (FPage.Times)
        FPage.Times->SetRun(0, LogRowCount(FPage.Series), start);
    FPage.Memo->clear();
    if (FPage.EventsRead) {
        TLogEvents read;
        read.Events = events;
        FPage.EventsRead(read);
    }
}

void TLogCommands::ReadFile(const QString& path) {
    auto reader = std::make_shared<TLogFileReader>(path, *FPage.Layout, QLocale());
    reader->ReadEvents = bool(FPage.EventsRead);
    constexpr qint64 kBytesPerStep = 256 * 1024;
    // What was read before a bad line stays, as a whole read leaves it.
    const auto takeOver = [this, reader](bool whole) {
        FReading = false;
        TakeOver(*reader, whole);
    };
    FReading = true;
    FJob = TProgressJob::Run(
        this, FWindow, QString::fromUtf8("Läser ") + path, reader->Size() > LargeFileBytes,
        {[reader] {
             reader->Step(kBytesPerStep);
             return reader->AtEnd();
         },
         [reader] { return reader->Size() ? double(reader->BytesRead()) / reader->Size() : 1.0; },
         [takeOver] { takeOver(true); }, [takeOver] { takeOver(false); },
         [this] { FReading = false; }});
}

void TLogCommands::Read() {
    TGlodrikApplication::Guarded([&] {
        TFilterScope scope(FOpenDialog, FPage.Filter, true, TFilterScope::TExtension::Own);
        FOpenDialog.Open(FWindow, IfAlive(this, [this](const QString& path) {
                             const auto read = [this, path] {
                                 TGlodrikApplication::Guarded([&] { ReadFile(path); });
                             };
                             if (!FUnsaved) {
                                 read();
                                 return;
                             }
                             // An unsaved log goes only when the user says so.
                             FQuestion = TMessageBox::Ask(
                                 TMessageBox::TKind::Warning,
                                 QString::fromUtf8("Loggen är inte sparad. Ersätta den med "
                                                   "loggen från filen?"),
                                 FWindow, TMessageBox::TDefault::No, IfAlive(this, read));
                         }));
    });
}

void TLogCommands::ExportCsv() {
    SaveAs(QString::fromLatin1(kCsvFilter), [this](const QString& path) {
        const QLocale locale;
        WriteFile(
            path, QStringLiteral("Exporterar ") + path, LogCsvHead(FPage.Series, locale),
            [this, locale](qsizetype row, QByteArray& out) {
                AppendLogCsvRow(out, FPage.Series, *FPage.Times, row, locale);
            },
            [](qsizetype) {});
    });
}

void TLogCommands::SaveChartImage() {
    SaveAs(QString::fromLatin1(kImageFilter),
           [this](const QString& path) { FPage.Chart->SaveImage(path); });
}

void TLogCommands::Restore(const TLeftJournal& left) {
    TGlodrikApplication::Guarded([&] {
        TLogFileReader reader(left.Path, *FPage.Layout, QLocale());
        reader.SkipUnendedLastLine = true;
        QString damage;
        try {
            reader.ReadAll();
        } catch (const std::exception& error) {
            damage = QString::fromUtf8(error.what());
        }
        TakeOver(reader, true);
        // Taken live and never saved: still unsaved, and journaled as ours
        // before the left journal goes.
        FUnsaved = true;
        FRecorder.WriteAll();
        if (damage.isEmpty()) {
            QFile::remove(left.Path);
            return;
        }
        // Kept, so that nothing of it is lost, but as a log file: it is not
        // offered again at every start.
        const QString kept = KeepLeftJournal(left);
        TMessageBox::ShowAndWait(
            TMessageBox::TKind::Warning,
            QString::fromUtf8("Loggen kunde återställas bara fram till rad %1 (%2 värden): %3. "
                              "Journalen finns kvar i filen %4")
                .arg(reader.Lines())
                .arg(reader.Rows())
                .arg(damage.endsWith(u'.') ? damage.chopped(1) : damage, kept),
            FWindow);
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
                (*log)->Restore(left);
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
