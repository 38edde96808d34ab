#pragma once

#include "logrecorder.h"
#include "rowfilewriter.h"
#include "tlogjournal.h"
#include "tprogressjob.h"

#include <QDateTime>
#include <QFileInfo>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QLocale;
class QPlainTextEdit;
class QWidget;
class TChart;
class TChartMenu;
class TChartReadout;
class TLogSeries;
class TSeriesData;
class TLogFileReader;
class TFileDialog;
struct LogLayout;
class TProcessImage;
class TSampleTimes;
struct TLogEvents;
struct TEvent;

// What one log page holds: its chart and series, the times of its live
// samples, its free-text field, its file kind, and how it samples and erases.
struct TLogPage {
    TChart* Chart;
    QList<TLogSeries*> Series;
    TSampleTimes* Times;
    QPlainTextEdit* Memo;
    QString Filter;                   // of the log files, "TemperaturLogg(*.Log)|*.Log"
    QString Extension;                // "Log", "Seq"
    const LogLayout* Layout;          // of its rows
    std::function<void()> TakeSample; // one value of every series, timed
    std::function<void()> EraseLog;   // every series and time cleared, zoom dropped
    // The event lines of the log's first `rows` rows, for its header; and
    // what to do with the events of a file read. Either may be empty.
    std::function<QStringList(qsizetype rows)> EventLines;
    std::function<void(const TLogEvents& events)> EventsRead;
};

// The commands of one log page: sampling into the chart and the journal,
// erasing, saving, reading, exporting for a spreadsheet, and taking back a
// journal that a program left behind. The log is unsaved while it holds
// samples taken since it was last saved.
class TLogCommands : public QObject {
    Q_OBJECT

public:
    TLogCommands(TLogPage page, const TProcessImage& image, TJournalOwner& journals,
                 TFileDialog& saveDialog, TFileDialog& openDialog, QWidget* window);

    // One sample, then its row in the journal.
    void Sample();
    // "Radera": asks first when the log is unsaved; the journal goes.
    void Erase();
    // "Spara till fil": the log file; the journal goes. `done` gets whether
    // the log is saved once the save is over: false when the user cancelled
    // the dialog or the save, or it failed.
    // `title`, if given, names the save dialog (a save asked for by the
    // close question names its log).
    void Save(std::function<void(bool saved)> done = {}, const QString& title = QString());
    // "Hämta från fil": the log replaced by a file's, once the user agrees
    // when it is unsaved.
    void Read();
    // "Exportera CSV".
    void ExportCsv();
    // "Spara som bild…" of the chart's menu: PNG or PDF.
    void SaveChartImage();
    // The log replaced by a left journal's, as if read from a file; it
    // stays unsaved and is journaled again as this program's.
    // A journal damaged part way (a bad row) gives what stands before the
    // bad row; it is then kept as a log file, as "Nej" keeps one, and the
    // user told so.
    void Restore(const TLeftJournal& left);
    // The log becomes a span of the archive's days: its series take
    // `values` (a sample a second from `start`, NaN where none was taken),
    // as if read from a file, with the span's `events` as a file's; the
    // journal goes.
    void TakeArchive(std::vector<TSeriesData>& values, const QDateTime& start,
                     const QList<TEvent>& events);

    bool Unsaved() const { return FUnsaved; }
    // The controller's version the log's file named, while the log is one
    // read from a file (or a journal): what a printout names.
    const std::optional<QString>& FileVersion() const { return FFileVersion; }
    const TLogJournal& Journal() const { return FJournal; }
    const QString& Extension() const { return FPage.Extension; }
    // The chart's readout under the mouse and its context menu.
    TChartReadout& Readout() const { return *FReadout; }
    TChartMenu& ChartMenu() const { return *FMenu; }

    // A log of more than a day (rows, or bytes of a file read) is read and
    // saved in steps under a progress dialog.
    static inline qsizetype LargeLogRows = 86400;
    static inline qint64 LargeFileBytes = 86400LL * 16;
    // The read or save under way, if any.
    TProgressJob* Job() const { return FJob; }

    // The date a header carries.
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

private:
    // Asks for a file of the filter's kind, under `title` if given, and
    // hands its path to `write`; `notSaved` runs when the user cancels or
    // `write` throws.
    void SaveAs(const QString& filter, const std::function<void(const QString& path)>& write,
                const std::function<void()>& notSaved = {}, const QString& title = QString());
    void EraseNow();
    // Reads the file in steps into the log: all of it, or on a bad line
    // what stood before it; given up, the log stays as it was.
    void ReadFile(const QString& path);
    // The log becomes what the reader read: the whole file, or what stood
    // before a bad line.
    void TakeOver(TLogFileReader& reader, bool whole);
    // Writes the head and the rows to `path` in steps; `saved` follows once
    // the file is in place, `notSaved` when the job failed or was given up.
    void WriteFile(const QString& path, const QString& label, const QByteArray& head,
                   const TRowFileWriter::TRowText& rowText, std::function<void(qsizetype)> saved,
                   std::function<void()> notSaved = {});
    QStringList HeadLines() const;

    TLogPage FPage;
    const TProcessImage& FImage;
    TLogJournal FJournal;
    TFileDialog& FSaveDialog;
    TFileDialog& FOpenDialog;
    QWidget* FWindow;
    TChartReadout* FReadout;         // the chart's child
    TChartMenu* FMenu;               // the chart's child
    QPointer<QMessageBox> FQuestion; // "Radera" or "Hämta från fil" asking, or none
    QPointer<TProgressJob> FJob;     // reading or saving in steps
    bool FReading = false;           // the job reads: no samples meanwhile
    bool FUnsaved = false;
    std::optional<QString> FFileVersion;
    // What each tick writes to the journal.
    TLogRecorder FRecorder;
};

// At start, before the event loop and the link run: offers each journal
// left by a program that did not end cleanly to the log of its kind, one
// question after the other (the boxes wait for their answers). "Ja" restores it, "Nej" keeps it as
// a log file in its folder and says where.
void OfferLeftJournals(const QList<TLogCommands*>& logs, QWidget* window);
