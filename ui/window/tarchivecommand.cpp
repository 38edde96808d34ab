/*
 * Runs the command that reads an archive into the logs. Open shows the dialog, whose acceptance
 * calls Read; Read starts nothing while a job runs and asks before replacing unsaved logs; ReadNow
 * steps a TArchiveReader in a progress job, then hands its data to both log commands and reports a
 * summary in the status bar.
 */
#include "tarchivecommand.h"

#include "archivereader.h"
#include "tarchivedialog.h"
#include "tglodrikapplication.h"
#include "tlogcommands.h"
#include "tmessagebox.h"
#include "tprogressjob.h"

#include <QLocale>
#include <QStatusBar>

#include <memory>

namespace {

// 256 * 1024 = 262,144 bytes handed to each reading step.
constexpr qint64 kBytesPerStep = 256 * 1024;

} // namespace

TArchiveCommand::TArchiveCommand(TLogCommands& temperature, TLogCommands& sequence,
                                 QStatusBar& status, QWidget* window)
    : QObject(window), FTemperature(temperature), FSequence(sequence), FStatus(status),
      FWindow(window) {}

void TArchiveCommand::Open() {
    // While a dialog stands, a second Open does nothing.
    if (FDialog)
        return;
    FDialog = new TArchiveDialog(FFolder, Today(), FWindow);
    FDialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(FDialog, &QDialog::accepted, this,
            [this] { Read(FDialog->Folder(), FDialog->First(), FDialog->Last()); });
    OpenWithoutLoop(FDialog);
}

void TArchiveCommand::Read(const QString& folder, QDate first, QDate last) {
    // A read is refused while this command's or either log's job runs, so two jobs never fill the
    // logs at once.
    if (FJob || FTemperature.Job() || FSequence.Job())
        return;
    // The arguments are captured by value: the lambda may run later, from the question's answer.
    const auto read = [this, folder, first, last] {
        TGlodrikApplication::Guarded([&] { ReadNow(folder, first, last); });
    };
    if (!FTemperature.Unsaved() && !FSequence.Unsaved()) {
        read();
        return;
    }
    // Unsaved logs go only when the user says so.
    TMessageBox::Ask(TMessageBox::TKind::Warning,
                     QString::fromUtf8("Loggarna är inte sparade. Ersätta dem med arkivet?"),
                     FWindow, TMessageBox::TDefault::No, IfAlive(this, read));
}

void TArchiveCommand::ReadNow(const QString& folder, QDate first, QDate last) {
    auto reader = std::make_shared<TArchiveReader>(folder, first, last);
    // Remembered so that the next dialog opens on the same folder.
    FFolder = folder;
    const QString span =
        QStringLiteral("%1 – %2").arg(first.toString(Qt::ISODate), last.toString(Qt::ISODate));
    FJob = TProgressJob::Run(
        this, FWindow, QString::fromUtf8("Läser arkivet ") + span, reader->Days() > 1,
        {[reader] {
             // Returns whether the archive has been read to its end.
             reader->Step(kBytesPerStep);
             return reader->AtEnd();
         },
         [reader] { return reader->Progress(); },
         [this, reader, span] {
             // Both logs get the same start and the same events.
             FTemperature.TakeArchive(reader->Temperature(), reader->Start(), reader->Events());
             FSequence.TakeArchive(reader->Sequence(), reader->Start(), reader->Events());
             const QLocale locale;
             QString text = QString::fromUtf8("Arkivet %1: %2 dagar, %3 rader lästa")
                                .arg(span)
                                .arg(reader->Days())
                                .arg(locale.toString(reader->Rows()));
             // Events and unread rows are added to the text only when there are any.
             if (!reader->Events().isEmpty())
                 text += QString::fromUtf8(", %1 händelser")
                             .arg(locale.toString(reader->Events().size()));
             if (reader->Skipped() > 0)
                 text += QString::fromUtf8(", %1 rader kunde inte läsas")
                             .arg(locale.toString(reader->Skipped()));
             FSummary = text;
             FStatus.showMessage(text);
         },
         {},
         {}});
}
