#pragma once

#include "burnerstatistics.h"
#include "eventfeed.h"
#include "eventhistory.h"
#include "eventlines.h"
#include "tservicereport.h"
#include "tservicereportdialog.h"

#include <QHash>
#include <QObject>

#include <functional>
#include <optional>

class QTabWidget;
class QWidget;
class TApdComPort;
class TChart;
class TEventMarks;
class TEventsPage;
class TFileDialog;
class TLinkConnection;
class TProcessImage;
class TSampleTimes;
class TZuBit;
class TZuIO;

// The window's events: the history, the burner's figures, and the page
// "Händelser" that shows them. Fed by the window's link (its changes, every
// decoded point, the writes and their replies) and by the program update;
// gives a log the event lines of its time span and takes back those of a
// log read from a file.
class TWindowEvents : public QObject {
    Q_OBJECT

public:
    // The page is added to `pages` after the pages there.
    TWindowEvents(TProcessImage& image, TLinkConnection& link, const TApdComPort& port,
                  QTabWidget& pages, TFileDialog& saveDialog, QWidget* window);
    ~TWindowEvents() override;

    // The clock of the events; the window's.
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

    TEventHistory& History() { return FHistory; }
    const TBurnerStatistics& Statistics() const { return FStatistics; }
    TEventsPage& Page() const { return *FPage; }

    // A point the controller answered.
    void Read(const TZuIO& point);
    // A point set for the controller (IOChange): a write event, from the
    // source that set it (typed unless told otherwise).
    void Written(const TZuIO& point);
    // The controller answered a write of the point.
    void WriteAnswered(const TZuIO& point);
    // Whether a write of the point waits for the controller's answer.
    bool WriteWaiting(const TZuIO& point) const { return FPending.contains(&point); }
    // The link ended for a failure of the line (before the link's own
    // "switched off" is handled).
    void LineLost();
    void SilenceChanged(bool silent);
    void ProgramUpdated(const QString& fileName, const QString& result);
    // Points set while `body` runs come from a parameter file.
    void FromParameterFile(const std::function<void()>& body);

    // The header lines of a log with these sample times and rows.
    QStringList LogLines(const TSampleTimes& times, qsizetype rows) const;
    // Marks the events on a chart whose samples have these times.
    TEventMarks& MarkChart(TChart& chart, const TSampleTimes& times);
    // Events and a capacity read back from a log file, whose chart (if
    // marked) marks them as its log's.
    void TakeFromFile(const TLogEvents& events, TEventMarks* marks = nullptr);

    // Once a second: the figures on the page.
    void Refresh();
    void ExportCsv();
    // "Servicerapport…": asks for the customer, the site and the technician,
    // then where, under "Servicerapport <date>.pdf", and writes the report of
    // the run with these logs' charts and free texts.
    void ServiceReport(const QList<TServiceReportContent::TLogPart>& logs);
    // The report's content as of now.
    TServiceReportContent ReportContent(const QList<TServiceReportContent::TLogPart>& logs) const;

private:
    void Switched(bool connected);
    // Asks where through the save dialog, offering `name`, and writes the
    // bytes made once a file is chosen; the link goes on meanwhile.
    void SaveAs(const QString& filter, const QString& name,
                const std::function<QByteArray()>& bytes);
    QString ShownBefore(const TZuIO& point) const;
    QString CaptionOf(const TZuIO& point) const;

    TProcessImage& FImage;
    const TApdComPort& FPort;
    TFileDialog& FSaveDialog;
    QWidget* FWindow;
    TEventHistory FHistory;
    TBurnerStatistics FStatistics;
    TEventFeed FFeed;
    TEventsPage* FPage;
    QList<TEventMarks*> FMarks;
    TWriteSource FSource = TWriteSource::Inmatning;
    // The bit whose lamp was clicked, while its write is being set.
    const TZuBit* FLampBit = nullptr;
    // Writes waiting for their reply, per point: the captions they were
    // recorded with, and the lamp's bit for a lamp's write (else -1). They
    // wait across the link's changes, as the point's write does.
    struct TPendingWrite {
        QString Caption;
        int Bit;
    };
    QHash<const TZuIO*, QList<TPendingWrite>> FPending;
    // What each point's box showed from the controller or the last write,
    // and what the controller first answered in this connection.
    QHash<const TZuIO*, int> FShown;
    QHash<const TZuIO*, int> FFirstRead;
    // When the current (or last) connection began; none before the first.
    QDateTime FConnectedAt;
    // The last report's customer, site and technician, offered for the next.
    TReportVisit FVisit;
};
