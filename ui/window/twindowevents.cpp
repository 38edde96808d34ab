/*
 * Ties the event history to its views and feeds it from the link: the constructor adds the events
 * page, passes each history change to the page's model and to every chart's marks, wraps each
 * bit's change handler so that a lamp click is recorded as the lamp's write, and starts a
 * one-second refresh. Read, Written and WriteAnswered keep per-point maps of the shown value, the
 * first value read in the connection and the captions of writes awaiting an answer, and turn them
 * into feed events. ReportContent gathers these with the statistics and history into a service
 * report, which SaveAs writes, as it does the CSV export, through the save dialog.
 */
#include "twindowevents.h"

#include "eventcsv.h"
#include "networkports.h"
#include "parameterkeys.h"
#include "safefile.h"
#include "tapdcomport.h"
#include "teventmarks.h"
#include "teventspage.h"
#include "teventtablemodel.h"
#include "tfiledialogs.h"
#include "tglodrikapplication.h"
#include "tled.h"
#include "tledlamp.h"
#include "tlineeditbox.h"
#include "tlinkconnection.h"
#include "tmessagebox.h"
#include "tprocessimage.h"
#include "tservicereportdialog.h"
#include "tzubit.h"
#include "tzuio.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>

namespace {

const char* const kCsvFilter = "CSV-fil(*.csv)|*.csv";

} // namespace

TWindowEvents::TWindowEvents(TProcessImage& image, TLinkConnection& link, const TApdComPort& port,
                             QTabWidget& pages, TFileDialog& saveDialog, QWidget* window)
    : QObject(window), FImage(image), FPort(port), FSaveDialog(saveDialog), FWindow(window),
      FFeed(FHistory, FStatistics, [this] { return Now(); }),
      FPage(new TEventsPage(FHistory, FStatistics)) {
    FPage->setObjectName(QStringLiteral("TabSheetEvents"));
    pages.addTab(FPage, QString::fromUtf8("Händelser"));
    // The page and the charts' marks follow the history.
    TEventTableModel& model = FPage->Model();
    // These handlers capture this and the model by reference; the destructor clears them so the
    // history stops calling into this object.
    FHistory.OnAdded = [this, &model](const TEvent& event, qsizetype index) {
        model.Added(index);
        for (TEventMarks* marks : std::as_const(FMarks))
            marks->Added(event);
    };
    FHistory.OnAmended = [this, &model](const TEvent& event, qsizetype index) {
        model.Amended(index);
        for (TEventMarks* marks : std::as_const(FMarks))
            marks->Amended(event);
    };
    FHistory.OnDropped = [this, &model](qsizetype count) {
        model.Dropped(count);
        for (TEventMarks* marks : std::as_const(FMarks))
            marks->Dropped();
    };
    FHistory.OnCleared = [this, &model] {
        model.Cleared();
        for (TEventMarks* marks : std::as_const(FMarks))
            marks->Cleared();
    };
    connect(FPage, &TEventsPage::ExportRequested, this, &TWindowEvents::ExportCsv);
    connect(FPage, &TEventsPage::CapacityChanged, this,
            [this](double kgPerHour) { FStatistics.SetCapacity(kgPerHour); });
    connect(&link, &TLinkConnection::Switched, this, &TWindowEvents::Switched);

    // A lamp's click sets its bit, which sets its point: the write is the lamp's.
    for (TZuBit* bit : FImage.AllBits()) {
        // The existing handler, the one that sets the point, is copied before it is replaced, and
        // is called from inside the wrapper.
        const TZuBit::TBitChangeEvent toPoint = bit->OnBitChange;
        bit->OnBitChange = [this, toPoint](TZuBit* sender, int number, int value) {
            // The source and the lamp's bit hold only while the handler runs and the previous
            // source comes back after, so a write recorded meanwhile is credited to the lamp and
            // its bit, and an outer source such as a parameter file is kept.
            const TWriteSource before = FSource;
            FSource = TWriteSource::Lampa;
            FLampBit = sender;
            toPoint(sender, number, value);
            FLampBit = nullptr;
            FSource = before;
        };
    }

    auto* refresh = new QTimer(this);
    refresh->setInterval(1000);
    connect(refresh, &QTimer::timeout, this, &TWindowEvents::Refresh);
    refresh->start();
}

// Removes the history's callbacks, which capture this and the page's model.
TWindowEvents::~TWindowEvents() {
    FHistory.OnAdded = nullptr;
    FHistory.OnAmended = nullptr;
    FHistory.OnDropped = nullptr;
    FHistory.OnCleared = nullptr;
}

void TWindowEvents::Switched(bool connected) {
    if (connected) {
        // The figures and the first reads are the connection's: the next
        // one may be to another controller.
        FStatistics.Clear();
        // Cleared so the report's first values and version come from the new connection only.
        FFirstRead.clear();
        FConnectedAt = Now();
        FFeed.Connected(PortName(FPort.ComNumber()));
        return;
    }
    // A failed line reports itself right after this; the user's switching
    // off is what is left when it has not.
    QTimer::singleShot(0, this, [this] {
        // This runs on a later turn of the event loop, so a LineLost reported right after the
        // switch has already ended the feed's connection and SwitchedOff is skipped.
        if (FFeed.IsConnected())
            FFeed.SwitchedOff();
    });
}

void TWindowEvents::LineLost() {
    FFeed.LineLost();
}

void TWindowEvents::SilenceChanged(bool silent) {
    if (silent)
        FFeed.SilenceBegun();
    else
        FFeed.SilenceEnded();
}

void TWindowEvents::Read(const TZuIO& point) {
    // FShown gives Written its old value; FFirstRead keeps only the first answer per point since
    // the connect.
    FShown.insert(&point, point.Value());
    if (!FFirstRead.contains(&point))
        FFirstRead.insert(&point, point.Value());
    FFeed.Read(point);
}

QString TWindowEvents::CaptionOf(const TZuIO& point) const {
    // The clicked lamp's accessible name comes first, then the box's, then the bit's I/O name or
    // the point's title.
    if (FLampBit)
        if (TLed* lamp = TLedLamp::LedOf(FLampBit->Led());
            lamp && !lamp->accessibleName().isEmpty())
            return lamp->accessibleName();
    if (QLineEdit* box = TLineEditBox::LineEdit(point); box && !box->accessibleName().isEmpty())
        return box->accessibleName();
    return FLampBit ? FLampBit->IOName() : point.Title();
}

void TWindowEvents::Written(const TZuIO& point) {
    const auto before = FShown.constFind(&point);
    const QString caption = CaptionOf(point);
    QString oldText, newText;
    if (FLampBit) {
        // For a lamp only its own bit is compared: bit 3 gives mask 8, so a shown value of 12
        // gives the old text 1. With nothing shown before, the old text is "...".
        const int mask = 1 << FLampBit->Bit();
        oldText = before == FShown.constEnd() ? QStringLiteral("...")
                                              : QString::number((*before & mask) ? 1 : 0);
        newText = QString::number(FLampBit->Value());
    } else {
        oldText = before == FShown.constEnd() ? QStringLiteral("...") : point.ShownText(*before);
        newText = point.ShownText(point.Value());
    }
    // Stored after the texts are made, so the next write's old value is this one.
    FShown.insert(&point, point.Value());
    FFeed.Written(caption, oldText, newText, FSource);
    // One frame answers every value set for the point since the last answer.
    QList<TPendingWrite>& pending = FPending[&point];
    // A caption already waiting is not added again, so several writes before one answer give a
    // single answer event.
    if (std::none_of(pending.cbegin(), pending.cend(),
                     [&](const TPendingWrite& write) { return write.Caption == caption; }))
        pending.append({caption, FLampBit ? FLampBit->Bit() : -1});
}

void TWindowEvents::WriteAnswered(const TZuIO& point) {
    // take removes the point's list, so a later answer with no new write reports nothing.
    const QList<TPendingWrite> pending = FPending.take(&point);
    for (const TPendingWrite& write : pending) {
        // A lamp's write is answered with its bit of the point's value, e.g. value 12 and bit 2
        // give 1; a box's write with the shown text.
        const QString answered = write.Bit >= 0 ? QString::number((point.Value() >> write.Bit) & 1)
                                                : point.ShownText(point.Value());
        FFeed.WriteAnswered(write.Caption, answered);
    }
}

void TWindowEvents::ProgramUpdated(const QString& fileName, const QString& result) {
    FFeed.ProgramUpdated(fileName, result);
}

void TWindowEvents::FromParameterFile(const std::function<void()>& body) {
    // The previous source is restored after body, so an outer source survives nesting.
    const TWriteSource before = FSource;
    FSource = TWriteSource::Parameterfil;
    body();
    FSource = before;
}

QStringList TWindowEvents::LogLines(const TSampleTimes& times, qsizetype rows) const {
    const double capacity = FStatistics.Capacity();
    // A capacity of zero or less is passed as none.
    return EventHeaderLines(
        EventsOfLog(FHistory, times, rows, capacity > 0 ? std::optional(capacity) : std::nullopt),
        QLocale());
}

TEventMarks& TWindowEvents::MarkChart(TChart& chart, const TSampleTimes& times) {
    // Parented to this object and kept in FMarks so it receives every later history change.
    auto* marks = new TEventMarks(chart, times, FHistory, this);
    FMarks << marks;
    return *marks;
}

void TWindowEvents::TakeFromFile(const TLogEvents& events, TEventMarks* marks) {
    // A log saved in this run brings back events the history holds (the
    // file keeps their times to the second): those are this run's. The
    // others were not seen here, and are marked as the file's.
    for (TEvent event : events.Events) {
        // Events already held are skipped, so loading a log of this run does not duplicate them.
        if (FHistory.Holds(event))
            continue;
        event.FromFile = true;
        FHistory.Add(std::move(event));
    }
    if (marks)
        marks->SetLogEvents(events.Events);
    if (events.ScrewCapacity)
        FPage->ShowCapacity(*events.ScrewCapacity);
}

void TWindowEvents::Refresh() {
    FPage->Refresh();
}

void TWindowEvents::ExportCsv() {
    SaveAs(QString::fromLatin1(kCsvFilter), QString(),
           [this] { return EventCsvText(FPage->Model().Shown(), QLocale()); });
}

void TWindowEvents::SaveAs(const QString& filter, const QString& name,
                           const std::function<QByteArray()>& bytes) {
    // The bytes function is captured by value in the path callback, as it is called only once a
    // path is chosen, not here.
    TGlodrikApplication::Guarded([&] {
        TFilterScope scope(FSaveDialog, filter, true, TFilterScope::TExtension::Own);
        FSaveDialog.FileName = name;
        FSaveDialog.Open(FWindow,
                         IfAlive(this,
                                 [bytes](const QString& path) {
                                     TGlodrikApplication::Guarded(
                                         [&] { SaveWholeFile(path, bytes()); });
                                 }),
                         [] {});
    });
}

TServiceReportContent
TWindowEvents::ReportContent(const QList<TServiceReportContent::TLogPart>& logs) const {
    // A week of events would be thousands of pages: the newest are what a
    // visit is about.
    constexpr qsizetype kMostEvents = 2000;
    TServiceReportContent content;
    content.Made = Now();
    const TZuIO* version = FImage.Point(QStringLiteral("Version"));
    // The version is given only if it was read in this connection and is not empty, otherwise
    // "okänd".
    content.Version = version && FFirstRead.contains(version) && !version->TextValue.isEmpty()
                          ? version->TextValue
                          : QString::fromUtf8("okänd");
    content.Port = FPort.ComNumber() > 0 ? PortName(FPort.ComNumber()) : QString::fromUtf8("ingen");
    content.ConnectedSince = FConnectedAt;
    content.Customer = FVisit.Customer;
    content.Site = FVisit.Site;
    content.Technician = FVisit.Technician;
    for (const ParameterKey& key : ParameterKeys()) {
        const TZuIO& point = ParameterPoint(FImage, key);
        TServiceReportContent::TParameter parameter;
        // The key's name gives way to the box's accessible name when it has one; the unit comes
        // from the label named "Unit" plus the box's object name.
        parameter.Name = QString::fromUtf8(key.Key);
        if (QLineEdit* box = TLineEditBox::LineEdit(point)) {
            if (!box->accessibleName().isEmpty())
                parameter.Name = box->accessibleName();
            if (auto* unit =
                    FWindow->findChild<QLabel*>(QStringLiteral("Unit") + box->objectName()))
                parameter.Unit = unit->text().trimmed();
        }
        const auto first = FFirstRead.constFind(&point);
        parameter.First =
            first == FFirstRead.constEnd() ? QStringLiteral("–") : point.ShownText(*first);
        // A value set is shown, read or not, as the window shows it.
        parameter.Waiting = point.WriteRequest;
        // A value typed but never answered still shows the typed value, with Waiting set; a value
        // neither read nor waiting shows "–".
        parameter.Now = first != FFirstRead.constEnd() || parameter.Waiting
                            ? point.ShownText(point.Value())
                            : QStringLiteral("–");
        parameter.Counter = key.Counter;
        content.Parameters.append(parameter);
    }
    // The run's own events: those read from log files are no part of this
    // visit (they were only counted).
    QList<qsizetype> own;
    for (qsizetype i = 0; i < FHistory.Count(); ++i) {
        if (FHistory.At(i).FromFile)
            ++content.FileEvents;
        else
            own.append(i);
    }
    // Only the newest own events are kept: with 2500 own events, from is 500, so events 500 to
    // 2499 are listed and 500 plus the history's dropped count are reported as left out.
    const qsizetype from = std::max<qsizetype>(0, own.size() - kMostEvents);
    for (qsizetype i = from; i < own.size(); ++i)
        content.Events << FHistory.At(own[i]);
    content.EventsLeftOut = from + FHistory.Dropped();
    content.FigureColumns = BurnerFigureColumns();
    content.Figures = BurnerFigureRows(FStatistics);
    content.Logs = logs;
    return content;
}

void TWindowEvents::ServiceReport(const QList<TServiceReportContent::TLogPart>& logs) {
    TServiceReportDialog::Open(
        FVisit, FWindow, IfAlive(this, [this, logs](const TReportVisit& visit) {
            FVisit = visit;
            SaveAs(QStringLiteral("PDF-dokument(*.pdf)|*.pdf"), ServiceReportFileName(Now().date()),
                   [this, logs] { return ServiceReportPdf(ReportContent(logs)); });
        }));
}
