/*
 * Prints the soak's report as rows of a label padded to 26 columns and a value, section by
 * section, from link figures through user actions, dialogs, writes and boxes to stalls and memory.
 * It then gathers every failure reason from the results, the conductor, the write checks and the
 * limits on boxes, dialogs, stalls and memory, prints them under "failures" and returns them for
 * the caller to judge the run.
 */
#include "soakreport.h"

#include "soakconductor.h"
#include "soakmonitors.h"
#include "soakrecord.h"
#include "soakuser.h"

#include <cstdio>

namespace {

// The label is left-aligned in 26 columns; the value is printed in the local 8-bit encoding.
void Row(const char* label, const QString& value) {
    std::printf("%-26s %s\n", label, value.toLocal8Bit().constData());
}

// The label goes on the first row only; an empty list prints one row saying "none".
void Lines(const char* label, const QStringList& lines) {
    if (lines.isEmpty()) {
        Row(label, QStringLiteral("none"));
        return;
    }
    for (qsizetype i = 0; i < lines.size(); ++i)
        Row(i == 0 ? label : "", lines.at(i));
}

// One "count x text" line per key, in the map's key order.
QStringList Counted(const QMap<QString, int>& counts) {
    QStringList lines;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        lines << QStringLiteral("%1 x %2").arg(it.value()).arg(it.key());
    return lines;
}

double MiB(qint64 bytes) {
    return double(bytes) / (1024.0 * 1024.0);
}

// Adds each transcript's figures into the caller's `total`, so it must start from zero.
void PrintLink(const TSoakResults& r, TTranscriptFigures& total) {
    for (const TTranscript& transcript : r.Transcripts)
        total += transcript.Figures;
    Row("seconds soaked", QString::number(r.Seconds, 'f', 1));
    Row("transactions", QStringLiteral("%1 replies taken by Glodrik; %2 requests reached the "
                                       "simulators (%3 reads, %4 writes)")
                            .arg(r.Replies)
                            .arg(total.Requests)
                            .arg(total.Reads)
                            .arg(total.Writes));
    Lines("phases", Counted(r.Conductor->Phases()));
    Row("phase length", QStringLiteral("%1 s").arg(r.PhaseMs / 1000.0, 0, 'f', 1));
    Row("faults in transcripts",
        QStringLiteral("%1 dropped, %2 late, %3 noisy, %4 split, %5 CR LF replies; "
                       "%6 one-second waits")
            .arg(total.Dropped)
            .arg(total.Late)
            .arg(total.Noisy)
            .arg(total.Split)
            .arg(total.CrLf)
            .arg(total.SecondWaits));
    // Every process after the first is counted as a restart, including new processes after a
    // pulled line.
    Row("simulators", QStringLiteral("%1 processes (%2 restarts), %3 pulls, %4 plugged in again; "
                                     "the port chosen again %5 times after Glodrik forgot it")
                          .arg(r.Conductor->Simulators().size())
                          .arg(r.Conductor->Simulators().size() - 1)
                          .arg(r.Conductor->Pulls())
                          .arg(r.Conductor->Replugs())
                          .arg(r.Conductor->PortsChosenAgain()));
    Row("boxes against the simulator", QStringLiteral("%1 boxes compared at %2 phase ends")
                                           .arg(r.Conductor->BoxesChecked())
                                           .arg(r.Conductor->BoxChecks()));
    Row("reconnects by the script", QStringLiteral("%1 around simulator changes, %2 by the user")
                                        .arg(r.Conductor->Reconnects())
                                        .arg(r.User->Reconnects()));
}

// Each overwritten point appears as its code and count, such as "A x3".
void PrintUser(const TSoakResults& r) {
    Lines("user actions", Counted(r.Record->Kinds()));
    QStringList overwritten;
    for (auto it = r.Pending->ByCode().cbegin(); it != r.Pending->ByCode().cend(); ++it)
        overwritten << QStringLiteral("%1 x%2").arg(QChar::fromLatin1(it.key())).arg(it.value());
    Row("pending writes not shown", QStringLiteral("%1 (a reply replaced the value while its "
                                                   "write waited) %2")
                                        .arg(r.Pending->Overwritten())
                                        .arg(overwritten.join(u' ')));
}

// Dialogs standing must not hold the link: the replies while one stood,
// against the rate of the whole run.
void PrintDialogs(const TSoakResults& r) {
    const TScriptedUser::TDialogs& d = r.User->Dialogs();
    // Both rates come out 0 when their time is 0, so nothing divides by zero; 12 replies a second
    // meanwhile against an average of 10 prints a factor of 1.20.
    const double overall = r.Seconds > 0 ? double(r.Replies) / r.Seconds : 0;
    const double during = d.Seconds > 0 ? double(d.Replies) / d.Seconds : 0;
    Row("dialogs standing",
        QStringLiteral("%1 opened with the link on, %2 stood %3 s with it on "
                       "throughout: %4 replies a second meanwhile (%5 times the "
                       "run's average of %6, link-off times included), %7 "
                       "of 500 ms or more without a reply")
            .arg(d.Opened)
            .arg(d.ThroughLinkOn)
            .arg(d.Seconds, 0, 'f', 1)
            .arg(during, 0, 'f', 1)
            .arg(overall > 0 ? during / overall : 0, 0, 'f', 2)
            .arg(overall, 0, 'f', 1)
            .arg(d.WithoutReply));
}

void PrintWrites(const TSoakResults& r) {
    const TWriteVerdict& w = r.Writes;
    Row("writes checked", QStringLiteral("%1 frames; %2 points set by the user: %3 reached with "
                                         "their last value, %4 needed no write")
                              .arg(w.FramesChecked)
                              .arg(w.PointsChecked)
                              .arg(w.PointsReached)
                              .arg(w.NoWriteNeeded));
    Row("settings lost", QStringLiteral("%1 (changed nothing while a write of another value "
                                        "waited, which stayed queued instead)")
                             .arg(w.SettingsLost));
    Row("read back", QStringLiteral("%1 of %2 points equal to their last write")
                         .arg(w.ReadBackEqual)
                         .arg(w.ReadBackCompared));
    Lines("notes", w.Notes);
}

void PrintBoxes(const TSoakResults& r) {
    Lines("boxes, expected", Counted(r.Boxes->ExpectedBoxes()));
    Lines("boxes, unexpected", Counted(r.Boxes->UnexpectedBoxes()));
    // Answered prompts are all prompts less those with no port to offer.
    Row("port prompts",
        QStringLiteral("%1 (answered with the port just used), %2 with none to offer")
            .arg(r.Boxes->PortPrompts() - r.Boxes->PortPromptsUnanswered())
            .arg(r.Boxes->PortPromptsUnanswered()));
}

// About ten samples spread over the run, in MiB or as they are.
void PrintCourse(const char* label, const QList<qint64>& samples, bool bytes = true) {
    const auto shown = [bytes](qint64 sample) {
        return bytes ? QString::number(MiB(sample), 'f', 2) : QString::number(sample);
    };
    // The step is a tenth of the sample count, at least 1: 95 samples give a step of 9, shown at
    // "1 s", "10 s", up to "91 s", then "end". An empty list prints an empty row.
    const qsizetype step = std::max<qsizetype>(1, samples.size() / 10);
    QStringList course;
    for (qsizetype i = 0; i < samples.size(); i += step)
        course << QStringLiteral("%1 s %2").arg(i + 1).arg(shown(samples.at(i)));
    if (!samples.isEmpty())
        course << QStringLiteral("end %1").arg(shown(samples.last()));
    Row(label, course.join(QStringLiteral(", ")));
}

void PrintStallAndMemory(const TSoakResults& r) {
    Row("largest UI stall",
        QStringLiteral("%1 ms at %2 s, in \"%3\" (%4 gaps over 100 ms; limit %5 ms)")
            .arg(r.Stall->LargestGapMs())
            .arg(r.Stall->LargestGapAtMs() / 1000.0, 0, 'f', 1)
            .arg(r.Conductor->StageAt(r.Stall->LargestGapAtSteadyMs()))
            .arg(r.Stall->GapsOver100Ms())
            .arg(kLargestAllowedStallMs));
    QStringList gaps;
    for (const TStallMonitor::TGap& gap : r.Stall->LongGaps())
        gaps << QStringLiteral("%1 ms (%2 ms of it running) in \"%3\"")
                    .arg(gap.Ms)
                    .arg(gap.CpuMs)
                    .arg(r.Conductor->StageAt(gap.AtSteadyMs));
    Lines("gaps over 100 ms", gaps);
    const TMemorySampler& m = *r.Memory;
    if (!m.HasBaseline()) {
        Row("memory", QStringLiteral("no level taken (run too short)"));
        return;
    }
    // Growth is from the baseline to the last sample: 100 MiB then 103 MiB prints 3.00 %. The
    // baseline's time is shown in whole seconds.
    Row("memory",
        QStringLiteral("%1 MiB at %2 s, peak %3 MiB, final %4 MiB, growth %5 %")
            .arg(MiB(m.Baseline()), 0, 'f', 1)
            .arg(m.BaselineAtMs() / 1000)
            .arg(MiB(m.Peak()), 0, 'f', 1)
            .arg(MiB(m.Last()), 0, 'f', 1)
            .arg(100.0 * double(m.Last() - m.Baseline()) / double(m.Baseline()), 0, 'f', 2));
    PrintCourse("memory course (MiB)", m.Samples());
    PrintCourse("heap in use (MiB)", m.HeapSamples());
    PrintCourse("objects", m.ObjectSamples(), false);
    PrintCourse("events held", m.RecordSamples(), false);
    // The soak's own bytes from the last sample, in whole KiB, or 0 with no sample.
    Row("left out of memory",
        QStringLiteral("the soak's own: %1 actions recorded, %2 KiB in all")
            .arg(r.Record->ActionCount())
            .arg(m.OwnSamples().isEmpty() ? 0 : m.OwnSamples().last() / 1024));
}

QStringList Verdict(const TSoakResults& r) {
    // Order of reasons: the results' own, the conductor's, the write checks', one per unexpected
    // box text, then the limits.
    QStringList reasons = r.Failures;
    reasons << r.Conductor->Failures() << r.Writes.Failures;
    for (auto it = r.Boxes->UnexpectedBoxes().cbegin(); it != r.Boxes->UnexpectedBoxes().cend();
         ++it)
        reasons << QStringLiteral("unexpected %1").arg(it.key());
    if (r.Boxes->PortPromptsUnanswered() > 0)
        reasons << QStringLiteral("the port prompt had no port to offer %1 times")
                       .arg(r.Boxes->PortPromptsUnanswered());
    const TScriptedUser::TDialogs& dialogs = r.User->Dialogs();
    // Only dialogs that stood a second or more in all, with no reply meanwhile, fail the run.
    if (dialogs.Seconds >= 1.0 && dialogs.Replies == 0)
        reasons << QStringLiteral("no reply came while dialogs stood (%1 s)")
                       .arg(dialogs.Seconds, 0, 'f', 1);
    if (r.Stall->LargestGapMs() > kLargestAllowedStallMs)
        reasons << QStringLiteral("the user-interface thread stalled for %1 ms")
                       .arg(r.Stall->LargestGapMs());
    const TMemorySampler& m = *r.Memory;
    // Peak and last must both stay within the baseline raised by the allowed percentage; the limit
    // applies only once a baseline was taken.
    const double limit = double(m.Baseline()) * (1.0 + kAllowedGrowthPercent / 100.0);
    if (m.HasBaseline() && (double(m.Peak()) > limit || double(m.Last()) > limit))
        reasons << QStringLiteral("memory grew from %1 to %2 MiB (peak %3 MiB)")
                       .arg(MiB(m.Baseline()), 0, 'f', 1)
                       .arg(MiB(m.Last()), 0, 'f', 1)
                       .arg(MiB(m.Peak()), 0, 'f', 1);
    return reasons;
}

} // namespace

// The figures start from zero here for PrintLink to add into; the reasons printed are the ones
// returned.
QStringList PrintReport(const TSoakResults& results) {
    TTranscriptFigures total;
    PrintLink(results, total);
    PrintUser(results);
    PrintDialogs(results);
    PrintWrites(results);
    PrintBoxes(results);
    PrintStallAndMemory(results);
    const QStringList reasons = Verdict(results);
    Lines("failures", reasons);
    return reasons;
}
