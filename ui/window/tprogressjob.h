#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QString>

#include <exception>
#include <functional>

class QWidget;

// A long file job (a log of days read or saved) done a step at a time
// between the window's events, so that the link is served and the window
// drawn meanwhile. A large job shows its progress in a window-modal dialog,
// whose "Avbryt" gives the job up; a small one is done at once, as any
// command is.
class TProgressJob : public QObject {
    Q_OBJECT

public:
    struct TWork {
        // One step; true when the work is done. May throw.
        std::function<bool()> Step;
        // The share done, 0 to 1.
        std::function<double()> Done;
        // After the last step, unless the work was given up meanwhile.
        std::function<void()> Finish;
        // The work failed (it threw), before the error is shown.
        std::function<void()> Failed;
        // The user gave the work up, or the window closed under it.
        std::function<void()> Cancelled;
    };

    // Starts the work: at once to its end when it is not large, else in
    // steps under a progress dialog labelled `label` over `window`. Returns
    // the job while it runs, else none.
    static TProgressJob* Run(QObject* owner, QWidget* window, const QString& label, bool large,
                             TWork work);

    // The time one pass of the event loop gives the work.
    static constexpr int kSliceMs = 30;

    QProgressDialog* Dialog() const { return FDialog; }

signals:
    // The job is over: finished, failed or given up.
    void Ended();

private:
    TProgressJob(QObject* owner, TWork work);
    // Steps for one slice of time, then lets the events waiting through.
    void RunSlice();
    void Cancel();
    void End();
    // The work's step or finish, with a failure shown; false when it failed.
    bool Guarded(const std::function<void()>& body);

    TWork FWork;
    QPointer<QProgressDialog> FDialog;
    bool FOver = false;  // finished, failed or given up
    bool FEnded = false; // End has run
};
