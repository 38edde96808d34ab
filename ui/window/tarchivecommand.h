#pragma once

#include "tarchivedialog.h"
#include "tprogressjob.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QStatusBar;
class QWidget;
class TLogCommands;

// "Fil → Öppna arkiv…": a span of the bridge's day files shown in both
// logs, the temperature log's series in the temperature chart and the
// sequence log's in the other, a sample a second over the whole span with
// gaps where no row was. Read in steps with progress and "Avbryt" when
// large, as a large log file is; unsaved logs go only when the user says
// so. The status line says how many days and rows were read.
class TArchiveCommand : public QObject {
    Q_OBJECT

public:
    TArchiveCommand(TLogCommands& temperature, TLogCommands& sequence, QStatusBar& status,
                    QWidget* window);

    // The dialog, then the read.
    void Open();
    // Reads the span into both logs (asking first when a log is unsaved).
    void Read(const QString& folder, QDate first, QDate last);

    TProgressJob* Job() const { return FJob; }
    // What the status line said of the last read.
    const QString& Summary() const { return FSummary; }
    TArchiveDialog* Dialog() const { return FDialog; }
    // Where the dialog opens: the last folder read, at first the bridge's.
    QString Folder() const { return FFolder; }
    // The day the dialog's span ends by default.
    std::function<QDate()> Today = [] { return QDate::currentDate(); };

private:
    void ReadNow(const QString& folder, QDate first, QDate last);

    TLogCommands& FTemperature;
    TLogCommands& FSequence;
    QStatusBar& FStatus;
    QWidget* FWindow;
    QString FFolder = QStringLiteral("/var/lib/glodrik");
    QPointer<TProgressJob> FJob;
    QString FSummary;
    QPointer<TArchiveDialog> FDialog;
};
