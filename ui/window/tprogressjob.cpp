#include "tprogressjob.h"

#include "tglodrikapplication.h"

#include <QProgressDialog>
#include <QTimer>

#include <utility>

namespace {

constexpr int kSteps = 1000; // of the progress bar

} // namespace

TProgressJob::TProgressJob(QObject* owner, TWork work) : QObject(owner), FWork(std::move(work)) {}

bool TProgressJob::Guarded(const std::function<void()>& body) {
    try {
        body();
        return true;
    } catch (const std::exception& error) {
        if (FWork.Failed)
            FWork.Failed();
        TGlodrikApplication::ShowException(error);
    } catch (...) {
        if (FWork.Failed)
            FWork.Failed();
        TGlodrikApplication::ShowException(QString());
    }
    return false;
}

TProgressJob* TProgressJob::Run(QObject* owner, QWidget* window, const QString& label, bool large,
                                TWork work) {
    if (!large) {
        TProgressJob job(nullptr, std::move(work));
        bool done = false;
        if (job.Guarded([&] {
                while (!done)
                    done = job.FWork.Step();
            }))
            job.Guarded(job.FWork.Finish);
        return nullptr;
    }
    auto* job = new TProgressJob(owner, std::move(work));
    job->FDialog = new QProgressDialog(label, QStringLiteral("Avbryt"), 0, kSteps, window);
    QProgressDialog& dialog = *job->FDialog;
    dialog.setWindowTitle(TGlodrikApplication::Title());
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setMinimumDuration(0);
    dialog.setAttribute(Qt::WA_DeleteOnClose);
    // "Avbryt", Escape, the window's close button, and the main window
    // closing (which rejects the dialogs standing over it) all give it up.
    connect(&dialog, &QProgressDialog::canceled, job, &TProgressJob::Cancel);
    connect(&dialog, &QDialog::rejected, job, &TProgressJob::Cancel);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.show();
    QTimer::singleShot(0, job, &TProgressJob::RunSlice);
    return job;
}

void TProgressJob::RunSlice() {
    if (FOver)
        return;
    if (FDialog && FDialog->wasCanceled()) {
        Cancel(); // given up without the signal: QProgressDialog::cancel()
        return;
    }
    QElapsedTimer clock;
    clock.start();
    bool done = false;
    const bool ok = Guarded([&] {
        while (!done && clock.elapsed() < kSliceMs)
            done = FWork.Step();
    });
    if (!ok) {
        End();
        return;
    }
    // A window-modal progress dialog lets the events waiting through as it
    // is set: "Avbryt" may have ended the job there.
    if (FDialog)
        FDialog->setValue(int(FWork.Done() * kSteps));
    if (FOver)
        return;
    if (!done) {
        // The next slice after the events waiting now.
        QTimer::singleShot(0, this, &TProgressJob::RunSlice);
        return;
    }
    Guarded(FWork.Finish);
    End();
}

void TProgressJob::Cancel() {
    if (FOver)
        return;
    if (FWork.Cancelled)
        FWork.Cancelled();
    End();
}

void TProgressJob::End() {
    if (std::exchange(FEnded, true))
        return;
    FOver = true;
    if (FDialog) {
        // Closed without counting as given up.
        disconnect(FDialog, nullptr, this, nullptr);
        FDialog->close();
    }
    emit Ended();
    deleteLater();
}
