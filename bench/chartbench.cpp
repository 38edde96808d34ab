// The cost of the logs as they grow: one log tick (a sample of every series
// of both logs, then both charts redrawn) with nothing, one day and one week
// of samples already held; the journal's part of a tick (a row of each log
// appended and pushed to the disk) and its rewrite after a free-text change;
// the readout's cost per mouse move over a week; saving and reading back a
// .Log file of one week; the memory each held sample takes; and the cost of
// 1 000 event marks on each chart against the same charts without them.
//
//   build/bench/chartbench [ticks per figure, default 30] [--marks: that case alone]
//
// Goals: under 16 ms per tick at one week, under 2 s for each of save and read.

#include "benchsupport.h"
#include "eventhistory.h"
#include "logfile.h"
#include "logfilereader.h"
#include "rowfilewriter.h"
#include "tchart.h"
#include "tchartlines.h"
#include "tchartreadout.h"
#include "teventmarks.h"
#include "tfiledialogs.h"
#include "tformmain.h"
#include "tlinkconnection.h"
#include "tlivelogs.h"
#include "tlogcommands.h"
#include "tlogjournal.h"
#include "tprocessimage.h"
#include "ttransaction.h"
#include "ui_tformmain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int kDay = 86'400;
constexpr int kWeek = 7 * kDay;

// The memory the process holds, after handing back to the system what the
// heap has free (transient buffers, such as a journal formatted afresh, are
// no part of what the samples held cost).
long ResidentKiB() {
    malloc_trim(0);
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').constFirst().toLong();
    return 0;
}

using TProfile = void (*)(TFormMain& form, int second);

void Set(TFormMain& form, const char* title, int value) {
    form.Image().Point(QString::fromLatin1(title))->UpdateWithNoEvent(value);
}

// The hardest data to draw: every value sweeps its whole range within a few
// seconds, so at one week every pixel column spans the chart's full height.
void Rough(TFormMain& form, int second) {
    Set(form, "Temperatur", 600 + (second * 7) % 150);
    Set(form, "Matning", (second * 3) % 100);
    Set(form, "IntegratorIntern", ((second * 11) % 2400 - 1200) & 0xFFFF);
    Set(form, "TermoState", (second / 600) % 2);
    Set(form, "FotoState", (second / 30) % 2);
    Set(form, "Out1", (second % 40 < 8 ? 1 << 3 : 0) | ((second / 5) % 2) << 5);
    Set(form, "Out2", ((second / 300) % 2) << 1);
    Set(form, "PortC", ((second / 120) % 2) << 2);
}

// A burner at work: temperature and integrator drift over an hour, the feed
// changes every few minutes, the sequence switches every few minutes.
void Burner(TFormMain& form, int second) {
    const double hour = second / 3600.0 * 2 * 3.14159265358979;
    Set(form, "Temperatur", 650 + int(60 * std::sin(hour)) + (second * 7919) % 3);
    Set(form, "Matning", 30 + 10 * ((second / 240) % 4));
    Set(form, "IntegratorIntern", int(800 * std::sin(hour / 3)) & 0xFFFF);
    Set(form, "TermoState", (second / 1800) % 2);
    Set(form, "FotoState", (second % 900) > 60);
    Set(form, "Out1", ((second % 120) < 20 ? 1 << 3 : 0) | ((second % 900) > 30) << 5);
    Set(form, "Out2", ((second % 900) > 10) << 1);
    Set(form, "PortC", ((second % 900) > 5) << 2);
}

void Fill(TFormMain& form, TProfile profile, int from, int to) {
    for (int second = from; second < to; ++second) {
        profile(form, second);
        form.Logs().SampleTemperature();
        form.Logs().SampleSequence();
    }
}

// The processor time this thread has used, in milliseconds: unlike the
// time on the clock, it leaves out waiting for the disk (the journal syncs
// every tick) and for other work on the machine.
double ThreadMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Milliseconds per tick, on the clock and of the processor: the tick itself
// and a redraw of both charts.
struct TTickCost {
    double Clock;
    double Processor;
};
TTickCost TickCost(TFormMain& form, TProfile profile, int ticks, int& second) {
    Ui::TFormMain& ui = form.Form();
    QElapsedTimer timer;
    timer.start();
    const double start = ThreadMilliseconds();
    for (int i = 0; i < ticks; ++i) {
        profile(form, second++);
        // A second in which the controller answered: the tick records.
        ++form.Link().Transaction().Replies;
        form.Timer1Timer();
        ui.Chart1->replot();
        ui.Chart2->replot();
    }
    return {double(timer.nsecsElapsed()) / 1e6 / ticks, (ThreadMilliseconds() - start) / ticks};
}

// The median of the clock figures and that of the processor figures.
TTickCost MedianCost(const std::vector<TTickCost>& costs) {
    std::vector<double> clock;
    std::vector<double> processor;
    for (const TTickCost& cost : costs) {
        clock.push_back(cost.Clock);
        processor.push_back(cost.Processor);
    }
    return {Median(clock), Median(processor)};
}

// A window holding logs of some length, and the second its next tick samples.
struct TTicking {
    TFormMain& Form;
    int Second;
    std::vector<TTickCost> Rounds;
    TTickCost Cost() const { return MedianCost(Rounds); }
};

// The windows tick in turns, a few ticks each, round after round, the
// order turning each round, so that other work on the machine falls on
// all of them alike; a round's figures are per tick.
void TickInTurns(std::vector<TTicking*> windows, TProfile profile, int ticks) {
    constexpr int kRounds = 9;
    const int perRound = std::max(1, ticks / kRounds);
    for (int round = 0; round < kRounds; ++round)
        for (size_t i = 0; i < windows.size(); ++i) {
            TTicking& window = *windows[(i + size_t(round)) % windows.size()];
            window.Rounds.push_back(TickCost(window.Form, profile, perRound, window.Second));
        }
}

// The median over the rounds of the ratio of two windows' ticks in one round.
TTickCost RatioInTurns(const TTicking& over, const TTicking& under) {
    std::vector<TTickCost> ratios;
    for (size_t r = 0; r < over.Rounds.size(); ++r)
        ratios.push_back({over.Rounds[r].Clock / under.Rounds[r].Clock,
                          over.Rounds[r].Processor / under.Rounds[r].Processor});
    return MedianCost(ratios);
}

// Milliseconds per tick spent outlining the series of both charts (the part
// of a redraw that reads the samples held).
double OutlineCost(TFormMain& form, int ticks) {
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < ticks; ++i) {
        for (TChart* chart : {&form.Logs().Chart1, &form.Logs().Chart2})
            for (TChartSeries* series : chart->Series())
                series->PrepareGraph();
    }
    return double(timer.nsecsElapsed()) / 1e6 / ticks;
}

// The pixel columns of series lines both charts have drawn again so far.
quint64 ColumnsDrawn(TFormMain& form) {
    return form.Form().Chart1->Lines().ColumnsDrawn() + form.Form().Chart2->Lines().ColumnsDrawn();
}

} // namespace

// A window whose two charts are both on screen at the size of the log page.
void ShowBothCharts(TFormMain& form) {
    form.resize(1280, 800);
    form.show();
    Ui::TFormMain& ui = form.Form();
    ui.Chart2->setParent(nullptr);
    ui.Chart2->resize(ui.Chart1->size());
    ui.Chart2->show();
    ui.PageControl1->setCurrentWidget(ui.TabSheet4);
    ui.CheckBoxLoggaTemp->setChecked(true);
    ui.CheckBoxLoggaState->setChecked(true);
    QApplication::processEvents();
}

// The tick's cost as the logs grow: three windows, with empty logs, a day
// and a week of samples held, tick in turns. `week` keeps its week. Returns
// the memory the week's samples added, in KiB, with the week's first ticks
// drawn (its lines' kept images are made then).
long TickFigures(TFormMain& week, const char* name, TProfile profile, int ticks) {
    std::printf("  %s data:\n", name);
    TFormMain emptyForm;
    TFormMain dayForm;
    for (TFormMain* form : {&emptyForm, &dayForm})
        ShowBothCharts(*form);
    Fill(dayForm, profile, 0, kDay);
    const long beforeKiB = ResidentKiB();
    Fill(week, profile, 0, kWeek);
    TTicking empty{emptyForm, 0, {}};
    TTicking day{dayForm, kDay, {}};
    TTicking held{week, kWeek, {}};
    const quint64 columnsBefore = ColumnsDrawn(week);
    TickInTurns({&empty, &day, &held}, profile, ticks);
    const double columns = double(ColumnsDrawn(week) - columnsBefore) / (held.Second - kWeek);
    const long addedKiB = ResidentKiB() - beforeKiB;
    for (const TTicking* window : {&empty, &day}) {
        const TTickCost cost = window->Cost();
        std::printf("    tick, %7d samples held: %6.2f ms (processor %5.2f ms)\n",
                    window == &empty ? 0 : kDay, cost.Clock, cost.Processor);
    }
    const TTickCost cost = held.Cost();
    std::printf("    tick, %7d samples held: %6.2f ms (processor %5.2f ms)  (goal 16 ms: %.2f of "
                "it; outlines %.2f ms; %.0f pixel columns of lines drawn again per tick, of %d)\n",
                kWeek, cost.Clock, cost.Processor, cost.Clock / 16.0, OutlineCost(week, ticks),
                columns,
                week.Form().Chart1->axisRect()->width() + week.Form().Chart2->axisRect()->width());
    const TTickCost ratio = RatioInTurns(held, empty);
    std::printf("    ratio week to empty (median of %zu rounds in turns): %.2f, of the processor "
                "time %.2f (goal <= 1.5)\n",
                held.Rounds.size(), ratio.Clock, ratio.Processor);
    return addedKiB;
}

// The journal's part of a tick with a week held: a tick of both logs with
// their journals, against the same samples taken without them.
void JournalFigures(TFormMain& form, int ticks, const QString& folder) {
    // Saved, the logs have no journal: the next tick writes each whole.
    TFileDialog::ExecuteOverride = [&folder](TFileDialog& dialog) {
        dialog.FileName = folder + QStringLiteral("/sparad.") + dialog.DefaultExt;
        return true;
    };
    form.TempLog().Save();
    form.StateLog().Save();
    TFileDialog::ExecuteOverride = nullptr;
    int second = kWeek;
    QElapsedTimer timer;
    timer.start();
    Burner(form, second++);
    form.TempLog().Sample();
    form.StateLog().Sample();
    std::printf("  journal (in %s):\n", qPrintable(JournalFolder()));
    std::printf("    both journals started over %d samples (the first tick after a save, "
                "copied from the saved files): %.0f ms, once\n",
                form.Logs().TemperatureSeries().constFirst()->Count(),
                double(timer.nsecsElapsed()) / 1e6);
    timer.restart();
    for (int i = 0; i < ticks; ++i) {
        Burner(form, second++);
        form.TempLog().Sample();
        form.StateLog().Sample();
    }
    const double journaled = double(timer.nsecsElapsed()) / 1e6 / ticks;
    timer.restart();
    for (int i = 0; i < ticks; ++i) {
        Burner(form, second++);
        form.Logs().SampleTemperature();
        form.Logs().SampleSequence();
    }
    const double bare = double(timer.nsecsElapsed()) / 1e6 / ticks;
    std::printf("    both logs sampled and journaled: %6.3f ms per tick, sampled alone %6.3f ms:"
                " the journal %6.3f ms per tick\n",
                journaled, bare, journaled - bare);
    // A changed free text: the next tick puts a new head before the rows.
    form.Form().MemoTemp->setPlainText(QStringLiteral("ny text"));
    timer.restart();
    form.TempLog().Sample();
    std::printf("    new free text before the %d rows of the temperature journal: %.0f ms, "
                "once per change\n",
                form.Logs().TemperatureSeries().constFirst()->Count(),
                double(timer.nsecsElapsed()) / 1e6);
}

// The readout following the mouse over a week of samples: a move to a new
// sample redraws the readout's layer only.
void ReadoutFigures(TFormMain& form, int moves) {
    TChart& chart = *form.Form().Chart1;
    chart.replot();
    QApplication::processEvents();
    TChartReadout& readout = form.TempLog().Readout();
    const QRect plot = chart.axisRect()->rect();
    const quint64 redraws = chart.Redraws();
    const quint64 layers = readout.LayerRedraws();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < moves; ++i) {
        const QPointF at(plot.left() + 1 + (i * 7) % (plot.width() - 2), plot.center().y());
        QMouseEvent move(QEvent::MouseMove, at, chart.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&chart, &move);
        QApplication::processEvents(); // the repaint the layer asked for
    }
    const double perMove = double(timer.nsecsElapsed()) / 1e6 / moves;
    std::printf("  readout over %d samples: %.3f ms per mouse move (%llu moves, %llu layer "
                "redraws, %llu whole-chart redraws)\n",
                form.Logs().TemperatureSeries().constFirst()->Count(), perMove,
                static_cast<unsigned long long>(moves),
                static_cast<unsigned long long>(readout.LayerRedraws() - layers),
                static_cast<unsigned long long>(chart.Redraws() - redraws));
}

// A tick with a day held and 1 000 events marked on each chart, against the
// same window without marks: both tick in turns. The samples are timed a
// second apart from midnight on, and the events spread over the day.
void MarkFigures(int ticks) {
    constexpr int kEvents = 1000;
    const QDateTime midnight(QDate(2026, 3, 5), QTime(0, 0));
    TFormMain plain;
    TFormMain marked;
    for (TFormMain* form : {&plain, &marked}) {
        ShowBothCharts(*form);
        TLiveLogs& logs = form->Logs();
        logs.Now = [&logs, midnight] {
            return midnight.addSecs(logs.TemperatureSeries().constFirst()->Count());
        };
        Fill(*form, &Burner, 0, kDay);
    }
    TEventHistory history;
    Ui::TFormMain& ui = marked.Form();
    const TLiveLogs& logs = marked.Logs();
    TEventMarks temperature(*ui.Chart1, logs.TemperatureTimes(), history);
    TEventMarks sequence(*ui.Chart2, logs.SequenceTimes(), history);
    // As the window forwards the history's one handler to each chart's marks.
    history.OnAdded = [&](const TEvent& event, qsizetype) {
        temperature.Added(event);
        sequence.Added(event);
    };
    const TEventType types[] = {TEventType::Skrivning, TEventType::Larm, TEventType::Brannare,
                                TEventType::Forbindelse};
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kEvents; ++i) {
        const TEventType type = types[i % 4];
        history.Add(midnight.addMSecs(qint64(i) * kDay * 1000 / kEvents + 1500), type,
                    type == TEventType::Forbindelse ? QString::fromUtf8("Förbindelsen bröts")
                                                    : QStringLiteral("händelse %1").arg(i));
    }
    const double addMicroseconds = double(timer.nsecsElapsed()) / 1e3 / kEvents;
    TTicking without{plain, kDay, {}};
    TTicking with{marked, kDay, {}};
    TickInTurns({&without, &with}, &Burner, ticks);
    std::printf("  event marks (%d samples held; %lld and %lld events marked on the two charts, "
                "added at %.1f us each to both):\n",
                kDay, static_cast<long long>(temperature.Count()),
                static_cast<long long>(sequence.Count()), addMicroseconds);
    for (const TTicking* window : {&without, &with}) {
        const TTickCost cost = window->Cost();
        std::printf("    tick, %s: %6.2f ms (processor %5.2f ms)\n",
                    window == &with ? "with marks   " : "without marks", cost.Clock,
                    cost.Processor);
    }
    const TTickCost ratio = RatioInTurns(with, without);
    std::printf("    ratio with marks to without (median of %zu rounds in turns): %.2f, of the "
                "processor time %.2f\n",
                with.Rounds.size(), ratio.Clock, ratio.Processor);
}

int main(int argc, char** argv) {
    QTemporaryDir runtime;
    PrepareBenchEnvironment(runtime.path());
    QApplication application(argc, argv);
    int ticks = 30;
    bool marksAlone = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--marks") == 0)
            marksAlone = true;
        else
            ticks = std::max(1, atoi(argv[i]));
    }
    if (marksAlone) {
        std::printf("chartbench: %d ticks per figure\n", ticks);
        MarkFigures(ticks);
        return 0;
    }

    {
        TFormMain burner;
        ShowBothCharts(burner);
        // The window's own memory (its paint buffers, fonts, the first
        // redraws) is no part of what a held sample costs.
        burner.Form().Chart1->replot();
        burner.Form().Chart2->replot();
        std::printf("chartbench: charts %dx%d, %d ticks per figure\n",
                    burner.Form().Chart1->width(), burner.Form().Chart1->height(), ticks);
        const long addedKiB = TickFigures(burner, "burner-like", &Burner, ticks);
        JournalFigures(burner, ticks, runtime.path());
        ReadoutFigures(burner, 10 * ticks);
        const int held = burner.Logs().TemperatureSeries().constFirst()->Count();
        const int series =
            int(burner.Logs().TemperatureSeries().size() + burner.Logs().SequenceSeries().size());
        const double perSample = double(addedKiB) * 1024.0 / held;
        std::printf("  memory: %.1f MiB more for %d samples of %d series: %.0f bytes per sample "
                    "(goal 96), %.1f per value\n",
                    addedKiB / 1024.0, held, series, perSample, perSample / series);
    }
    MarkFigures(ticks);
    TFormMain form;
    ShowBothCharts(form);
    TickFigures(form, "rough (worst case for drawing)", &Rough, ticks);
    const int held = form.Logs().TemperatureSeries().constFirst()->Count();

    // One week of the temperature log to a file and back, as "Spara till
    // fil" and "Hämta från fil" do it: rows written some at a time, the file
    // read a block at a time into values the series take over.
    const QLocale locale(QLocale::Swedish, QLocale::Sweden);
    const QString path = runtime.filePath(QStringLiteral("vecka.Log"));
    const QList<TLogSeries*>& series = form.Logs().TemperatureSeries();
    QElapsedTimer timer;
    timer.start();
    TRowFileWriter(path,
                   LogFileText(LogFileLines(LoggHeaderLines(form.Image(), QStringLiteral("!"),
                                                            QDateTime::currentDateTime(), locale),
                                            {QStringLiteral("en vecka")}, {}, locale)),
                   LogRowCount(series),
                   [&](qsizetype row, QByteArray& out) { AppendLogRow(out, series, row, locale); })
        .WriteAll();
    const double saveSeconds = timer.nsecsElapsed() / 1e9;
    for (TLogSeries* one : series)
        one->Clear();
    timer.restart();
    TLogFileReader reader(path, kTempLogLayout, locale);
    reader.ReadAll();
    for (qsizetype k = 0; k < series.size(); ++k)
        series[k]->TakeValues(std::move(reader.Values()[size_t(k)]));
    const int memoLines = int(reader.MemoLines().size());
    const double readSeconds = timer.nsecsElapsed() / 1e9;
    std::printf("  .Log of one week (%.1f MiB): save %.2f s, read %.2f s  (goal 2 s: %.2f and "
                "%.2f of it)\n",
                QFileInfo(path).size() / 1048576.0, saveSeconds, readSeconds, saveSeconds / 2,
                readSeconds / 2);
    if (form.Logs().TemperatureSeries().constFirst()->Count() != held || memoLines != 1) {
        std::fprintf(stderr, "chartbench: the file did not read back whole\n");
        return 1;
    }
    return 0;
}
