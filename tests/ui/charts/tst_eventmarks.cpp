/*
 * Qt Test cases for the marks a chart draws for history events. They check which sample each event
 * stands at, how its mark looks in the grabbed image, what the readout lists near a mark, the
 * menu's toggle, and how marks follow the log and the history. MarksChart builds a chart with
 * timed samples, a TEventHistory and a TEventMarks, and forwards the history's four callbacks to
 * the marks. Tests add events through the fixture, redraw, and then compare EventsAt per sample or
 * count exact colour pixels column by column.
 */
#include "tst_eventmarks.h"

#include "chartfixture.h"
#include "sampletimes.h"
#include "tchartmenu.h"
#include "tchartreadout.h"
#include "testsupport.h"
#include "teventmarks.h"

#include <QMenu>
#include <QMouseEvent>

#include <cmath>
#include <memory>

namespace {

// These are the types whose colours MarkPixels counts. TEventType::Program is left out, and the
// tests expect no mark for its events.
const QList<TEventType> kMarkedTypes{TEventType::Skrivning, TEventType::Larm, TEventType::Brannare,
                                     TEventType::Forbindelse};

// A temperature chart of `samples` samples taken `spacing` seconds apart
// from 08:00:00, with marks for the events of its history, which reports to
// them as the window's history does.
struct MarksChart : ChartFixture {
    // With the defaults the samples stand at 0, 10, ..., 190 s after Base, indices 0 to 19. The
    // limit goes to the history, and the limit rows below rely on it dropping the oldest events.
    explicit MarksChart(int samples = 20, int spacing = 10,
                        qsizetype limit = TEventHistory::kDefaultLimit)
        : history(limit) {
        for (int i = 0; i < samples; ++i)
            Sample(Base().addSecs(qint64(i) * spacing));
        // The marks are made after the initial samples and before the callbacks are set, so every
        // forwarded call finds them. The callbacks capture this, so the fixture must stay where it
        // was built.
        marks = std::make_unique<TEventMarks>(chart, times, history);
        history.OnAdded = [this](const TEvent& event, qsizetype) { marks->Added(event); };
        history.OnAmended = [this](const TEvent& event, qsizetype) { marks->Amended(event); };
        history.OnDropped = [this](qsizetype) { marks->Dropped(); };
        history.OnCleared = [this] { marks->Cleared(); };
        Redraw();
    }
    static QDateTime Base() { return QDateTime(QDate(2026, 3, 5), QTime(8, 0, 0)); }
    // The time is set at Count() before AddY, so it lands on the index the new value is about to
    // take. Swapping the two would stamp the next index instead.
    void Sample(const QDateTime& when) {
        times.Set(series->Count(), when);
        series->AddY(600 + series->Count() % 50);
    }
    // msecs counts from Base and may be negative. The returned id is what Amend takes.
    std::uint64_t Add(qint64 msecs, TEventType type, const QString& text) {
        return history.Add(Base().addMSecs(msecs), type, text);
    }
    void Redraw() {
        chart.replot();
        Settle();
    }
    double X(int index) const { return chart.xAxis->coordToPixel(index); }
    // The plot's column where a mark at the sample is drawn.
    int Column(int index) const {
        // Rounded to the nearest pixel, then clamped so a sample that rounds past the plot's right
        // edge still maps to a column inside the plot.
        return std::min(int(std::lround(X(index))), chart.axisRect()->rect().right());
    }
    QImage Shown() {
        Redraw();
        return chart.grab().toImage();
    }
    // The pixels of a colour in one column of the plot.
    int InColumn(const QImage& image, int x, const QColor& colour) const {
        const QRect plot = chart.axisRect()->rect();
        int count = 0;
        for (int y = plot.top(); y <= plot.bottom(); ++y)
            count += image.pixel(x, y) == colour.rgb();
        return count;
    }
    // The pixels of any mark's colour in one column, or in every one (-1).
    int MarkPixels(const QImage& image, int column = -1) const {
        const QRect plot = chart.axisRect()->rect();
        int count = 0;
        // With column -1, every column of the plot is summed over each type in kMarkedTypes.
        for (int x = plot.left(); x <= plot.right(); ++x)
            if (column < 0 || x == column)
                for (TEventType type : kMarkedTypes)
                    count += InColumn(image, x, TEventMarks::Colour(type));
        return count;
    }
    // The samples that have marks, in order.
    QList<int> Marked() const {
        QList<int> marked;
        for (int i = 0; i < chart.PointsHeld(); ++i)
            if (!marks->EventsAt(i).isEmpty())
                marked << i;
        return marked;
    }
    // The sample the event of this text is marked at, or -1.
    int IndexOf(const QString& text) const {
        // Scans samples in index order and stops at the first matching text, so the tests give
        // each event a distinct text.
        for (int i = 0; i < chart.PointsHeld(); ++i)
            for (const TEvent& event : marks->EventsAt(i))
                if (event.Text == text)
                    return i;
        return -1;
    }
    TSampleTimes times;
    TEventHistory history;
    std::unique_ptr<TEventMarks> marks;
};

// The readout's lines after the time, "Tid (sek)" and the temperature.
QList<TChartReadout::TLine> EventLines(const TChartReadout& readout) {
    return readout.Lines().mid(3);
}

} // namespace

void TestEventMarks::markStandsAtTheEventsSample_data() {
    QTest::addColumn<qint64>("msecs"); // after the first sample; one every 10 s, 20 of them
    QTest::addColumn<TEventType>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index"); // -1: no mark
    QTest::newRow("at a sample") << qint64(50'000) << TEventType::Larm << "Larm: Pellets Slut" << 5;
    // 57.9 s falls between sample 5 (50 s) and sample 6 (60 s). It is marked at 5, the earlier
    // one, not the nearer one.
    QTest::newRow("between samples") << qint64(57'900) << TEventType::Skrivning
                                     << QString::fromUtf8("T1: 9,97 → 10,03 (inmatning)") << 5;
    QTest::newRow("later in a sample's second")
        << qint64(120'700) << TEventType::Brannare << QString::fromUtf8("Start påbörjad") << 12;
    // 500 s is past the last sample at 190 s, so the newest sample, 19, takes it.
    QTest::newRow("after the last sample")
        << qint64(500'000) << TEventType::Brannare << QString::fromUtf8("Lågan slocknade") << 19;
    QTest::newRow("before the first sample")
        << qint64(-3'000) << TEventType::Larm << "Larm: Pellets Slut" << -1;
    // The three Forbindelse rows share a time and a type. Only the text "Förbindelsen bröts" is
    // expected to be marked, and the Program row not at all.
    QTest::newRow("line lost") << qint64(70'000) << TEventType::Forbindelse
                               << QString::fromUtf8("Förbindelsen bröts") << 7;
    QTest::newRow("switched off") << qint64(70'000) << TEventType::Forbindelse
                                  << QString::fromUtf8("Frånkopplad") << -1;
    QTest::newRow("connected") << qint64(70'000) << TEventType::Forbindelse << "Ansluten till COM3"
                               << -1;
    QTest::newRow("program update")
        << qint64(70'000) << TEventType::Program << "Styrprogram Kolvo.hex: OK" << -1;
}

void TestEventMarks::markStandsAtTheEventsSample() {
    QFETCH(qint64, msecs);
    QFETCH(TEventType, type);
    QFETCH(QString, text);
    QFETCH(int, index);
    MarksChart f;
    f.Add(msecs, type, text);

    const QImage image = f.Shown();
    if (index < 0) {
        // No mark means nothing is held and not one pixel of any mark colour appears anywhere in
        // the plot.
        QCOMPARE(f.marks->Count(), 0);
        QCOMPARE(f.MarkPixels(image), 0);
        return;
    }
    QCOMPARE(f.Marked(), QList<int>{index});
    QCOMPARE(f.marks->EventsAt(index).constFirst().Text, text);
    // One pixel wide, the plot's whole height, in the type's colour...
    const QColor colour = TEventMarks::Colour(type);
    const int height = f.chart.axisRect()->rect().height();
    const int column = f.Column(index);
    // (less the series' line, and the ends under the axes)
    QVERIFY2(
        f.InColumn(image, column, colour) >= height - 8,
        qPrintable(QStringLiteral("%1 of %2").arg(f.InColumn(image, column, colour)).arg(height)));
    // Neither neighbouring column holds the exact colour, which pins the mark's width to one
    // pixel.
    QCOMPARE(f.InColumn(image, column - 1, colour) + f.InColumn(image, column + 1, colour), 0);
    // ...behind the series' line where it crosses (smoothed: nearer the
    // line's colour than the mark's).
    if (index < 19) {
        const int y = int(std::lround(f.chart.yAxis->coordToPixel(f.series->YValue(index))));
        // Sums the absolute red, green and blue differences. For example, (40,40,200) against
        // (0,0,255) scores 40+40+55 = 135.
        const auto distance = [](QRgb a, const QColor& b) {
            return std::abs(qRed(a) - b.red()) + std::abs(qGreen(a) - b.green()) +
                   std::abs(qBlue(a) - b.blue());
        };
        bool line = false;
        // Rows y-1 to y+1 are tried, since the smoothed line may not cover the rounded row itself.
        for (int dy = -1; dy <= 1; ++dy) {
            const QRgb pixel = image.pixel(column, y + dy);
            line |= distance(pixel, f.series->Colour()) < distance(pixel, colour);
        }
        QVERIFY(line);
    }
}

// An event of the newest second stands at the newest sample until the
// sample of its own second comes.
void TestEventMarks::markMovesToASampleLaterInItsSecond() {
    MarksChart f; // samples up to 190 s
    // 195.3 s is past the newest sample (190 s, index 19), so "a" stands at 19 for now.
    f.Add(195'300, TEventType::Larm, QStringLiteral("a"));
    f.Redraw();
    QCOMPARE(f.IndexOf("a"), 19);

    // Sample 20 comes at 195.8 s, in a's second. "a" moves to 20 even though it is 0.5 s earlier
    // than that sample. "b" (195.9 s) and "c" (196.1 s, past the newest) join it.
    f.Sample(MarksChart::Base().addMSecs(195'800));
    f.Add(195'900, TEventType::Skrivning, QStringLiteral("b"));
    f.Add(196'100, TEventType::Brannare, QStringLiteral("c"));
    QCOMPARE(f.IndexOf("a"), 20);
    QCOMPARE(f.IndexOf("b"), 20);
    QCOMPARE(f.IndexOf("c"), 20);

    // Sample 21 comes at 196.7 s and sample 22 at 197.7 s. "c" moves to 21, the sample of its
    // second, 196; "a" and "b" keep 20, the sample of second 195.
    f.Sample(MarksChart::Base().addMSecs(196'700));
    f.Sample(MarksChart::Base().addMSecs(197'700));
    const QImage image = f.Shown();
    QCOMPARE(f.IndexOf("a"), 20);
    QCOMPARE(f.IndexOf("b"), 20);
    QCOMPARE(f.IndexOf("c"), 21);
    QCOMPARE(f.Marked(), (QList<int>{20, 21}));
    // Nothing is left where they stood before; the alarm shows over the write.
    QCOMPARE(f.MarkPixels(image, f.Column(19)), 0);
    QVERIFY(f.InColumn(image, f.Column(20), TEventMarks::Colour(TEventType::Larm)) > 0);
}

void TestEventMarks::eachChartMarksByItsOwnTimes() {
    MarksChart f; // one sample every 10 s
    // 20 s is sample 2 on this chart and sample 4 on the other, whose samples are 5 s apart.
    f.Add(20'000, TEventType::Skrivning, QStringLiteral("T1: 9 → 10 (inmatning)"));
    TChart other;
    other.resize(640, 400);
    TChartSeries* thermostat = other.AddSeries(QStringLiteral("Termostat"), other.yAxis, clBlue);
    TSampleTimes otherTimes;
    for (int i = 0; i < 40; ++i) {
        otherTimes.Set(i, MarksChart::Base().addSecs(5 * i));
        thermostat->AddY(i % 2);
    }
    // These marks are made after the first event was added, yet they still hold it.
    TEventMarks otherMarks(other, otherTimes, f.history);
    // This replaces the fixture's forwarding, so it must still call f.marks as well as the new
    // marks.
    f.history.OnAdded = [&](const TEvent& event, qsizetype) {
        f.marks->Added(event);
        otherMarks.Added(event);
    };
    // 50.5 s lies in the second of f's sample 5 (50 s) and of the other chart's sample 10 (50 s;
    // its sample 11 is at 55 s).
    f.Add(50'500, TEventType::Larm, QStringLiteral("Larm: Rökdetektor"));

    QCOMPARE(f.Marked(), (QList<int>{2, 5}));
    QCOMPARE(otherMarks.EventsAt(4).size(), 1); // held before the marks were made
    QCOMPARE(otherMarks.EventsAt(10).size(), 1);
    QCOMPARE(otherMarks.Count(), 2);
}

void TestEventMarks::readoutShowsTheEventsOfAMark_data() {
    QTest::addColumn<int>("mark");
    QTest::addColumn<double>("offset"); // pixels from the mark
    QTest::addColumn<QStringList>("events");
    // 500.2 s and 500.6 s both fall in second 500 of the 1 s samples, hence index 500 and
    // 08:08:20.
    const QStringList two{QStringLiteral("08:08:20  Larm: Pellets Slut"),
                          QString::fromUtf8("08:08:20  T1: 9,97 → 10,03 (inmatning) – svaret "
                                            "blev 10,10")};
    QTest::newRow("on the mark") << 500 << 0.0 << two;
    QTest::newRow("a few pixels right") << 500 << 3.0 << two;
    QTest::newRow("a few pixels left") << 500 << -3.0 << two;
    QTest::newRow("beyond reach") << 500 << 9.0 << QStringList();
    // Seven events at 1500 s (08:25:00). The readout keeps the five added last, in that order,
    // after a line counting the two earlier ones.
    QTest::newRow("seven at one sample")
        << 1500 << 0.0 << QStringList{QString::fromUtf8("… 2 tidigare händelser"),
                                      QString::fromUtf8("08:25:00  Brännaren stoppad"),
                                      QString::fromUtf8("08:25:00  Start påbörjad"),
                                      QString::fromUtf8("08:25:00  Låga efter 42 s"),
                                      QString::fromUtf8("08:25:00  Lågan slocknade"),
                                      QString::fromUtf8("08:25:00  Start misslyckades")};
}

void TestEventMarks::readoutShowsTheEventsOfAMark() {
    QFETCH(int, mark);
    QFETCH(double, offset);
    QFETCH(QStringList, events);
    MarksChart f(2000, 1); // several samples to a pixel
    TChartReadout readout(f.chart);
    readout.SampleTime = [&f](int index) { return f.times.At(index); };
    f.Add(500'200, TEventType::Larm, QStringLiteral("Larm: Pellets Slut"));
    const std::uint64_t write =
        f.Add(500'600, TEventType::Skrivning, QString::fromUtf8("T1: 9,97 → 10,03 (inmatning)"));
    f.history.Amend(write, QString::fromUtf8("T1: 9,97 → 10,03 (inmatning) – svaret blev 10,10"),
                    true);
    const char* const burner[] = {"Start påbörjad",    "Start misslyckades", "Brännaren stoppad",
                                  "Start påbörjad",    "Låga efter 42 s",    "Lågan slocknade",
                                  "Start misslyckades"};
    for (int i = 0; i < 7; ++i)
        f.Add(1'500'000 + i * 100, TEventType::Brannare, QString::fromUtf8(burner[i]));
    f.Redraw();
    // Guards the rows' premise: with samples under half a pixel apart, landing exactly on the
    // mark's index cannot come from the pixel alone.
    QVERIFY(f.X(1) - f.X(0) < 0.5);

    MouseMove(f.chart, QPointF(f.X(mark) + offset, f.chart.axisRect()->center().y()));

    const QList<TChartReadout::TLine> lines = EventLines(readout);
    QCOMPARE(Texts(lines), events);
    if (events.isEmpty()) {
        QVERIFY(std::abs(readout.Index() - mark) > 10); // the sample under the mouse
        return;
    }
    // Within reach, the readout's index is exactly the mark's sample, even though the pixel under
    // the mouse covers several samples.
    QCOMPARE(readout.Index(), mark); // the cursor came to rest on the mark
    QCOMPARE(readout.Lines().at(1).Text, QStringLiteral("Tid (sek): %1").arg(mark));
    // Each event line takes its type's colour. The summary line, which starts with an ellipsis, is
    // left unchecked.
    for (const TChartReadout::TLine& line : lines)
        if (line.Text.contains(QStringLiteral("Larm")))
            QCOMPARE(line.Colour, TEventMarks::Colour(TEventType::Larm));
        else if (line.Text.contains(QStringLiteral("T1")))
            QCOMPARE(line.Colour, TEventMarks::Colour(TEventType::Skrivning));
        else if (!line.Text.startsWith(QChar(0x2026)))
            QCOMPARE(line.Colour, TEventMarks::Colour(TEventType::Brannare));
}

void TestEventMarks::menuHidesTheMarks() {
    MarksChart f;
    f.Add(50'000, TEventType::Larm, QStringLiteral("Larm: Pellets Slut"));
    TChartMenu menu(f.chart);
    TChartReadout readout(f.chart);
    readout.SampleTime = [&f](int index) { return f.times.At(index); };
    QAction* show = menu.ShowEventsAction();
    QCOMPARE(show->text(), QString::fromUtf8("Visa händelser"));
    QVERIFY(show->isCheckable());
    QVERIFY(show->isChecked());
    QVERIFY(menu.Menu().actions().contains(show));
    const QPointF onMark(f.X(5), f.chart.axisRect()->center().y());

    // The first trigger hides the marks and the second shows them again. Each pass checks the
    // chart's flag, the pixels and the readout.
    for (const bool shown : {false, true}) {
        show->trigger();
        QCOMPARE(show->isChecked(), shown);
        QCOMPARE(f.chart.MarksShown(), shown);
        QCOMPARE(f.MarkPixels(f.Shown()) > 0, shown);
        // The readout is hidden before each move onto the same point, so each pass starts with no
        // sample read out.
        readout.Hide();
        MouseMove(f.chart, onMark);
        QCOMPARE(EventLines(readout).size(), shown ? 1 : 0);
    }
}

void TestEventMarks::marksFollowTheLogAndTheHistory_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<qsizetype>("limit"); // of the history
    QTest::addColumn<QList<int>>("left"); // of the marks at 3, 8 and 13
    const qsizetype any = TEventHistory::kDefaultLimit;
    // Events at 30, 80 and 130 s stand at samples 3, 8 and 13. Erasing restarts the log at 1000 s,
    // so all three come before its first sample and lose their marks.
    QTest::newRow("log erased") << "erase" << any << QList<int>();
    QTest::newRow("history cleared") << "clear" << any << QList<int>();
    // With a limit of 3, a fourth event drops the oldest (30 s) and with it sample 3's mark.
    QTest::newRow("oldest dropped for the limit") << "add" << qsizetype(3) << QList<int>{8, 13};
    QTest::newRow("a later event") << "add" << any << QList<int>{3, 8, 13};
}

void TestEventMarks::marksFollowTheLogAndTheHistory() {
    QFETCH(QString, change);
    QFETCH(qsizetype, limit);
    QFETCH(QList<int>, left);
    MarksChart f(20, 10, limit);
    for (const qint64 msecs : {30'000, 80'000, 130'000})
        f.Add(msecs, TEventType::Larm, QStringLiteral("Larm: Uraskning"));
    QCOMPARE(f.Marked(), (QList<int>{3, 8, 13}));

    if (change == "erase") {
        f.series->Clear();
        f.times.Clear();
        // The log starts again: the old events are before its first sample.
        for (int i = 0; i < 20; ++i)
            f.Sample(MarksChart::Base().addSecs(1000 + 10 * i));
    } else if (change == "clear") {
        f.history.Clear();
    } else {
        // An event without a mark counts towards the limit all the same.
        f.Add(150'000, TEventType::Program, QStringLiteral("Styrprogram Kolvo.hex: OK"));
    }

    const QImage image = f.Shown();
    QCOMPARE(f.Marked(), left);
    const QColor alarm = TEventMarks::Colour(TEventType::Larm);
    for (const int index : {3, 8, 13})
        QCOMPARE(f.InColumn(image, f.Column(index), alarm) > 0, left.contains(index));
}

// A file without sample times brings its own events; they are marked once
// the times are there, beside the history's, and go with the log.
void TestEventMarks::logReadFromAFileHasItsOwnEvents() {
    MarksChart f(0);
    for (int i = 0; i < 20; ++i)
        f.series->AddY(600 + i);
    f.Add(50'300, TEventType::Larm, QStringLiteral("Larm: Maxtemperatur"));
    TEvent fromFile{MarksChart::Base().addSecs(30), TEventType::Brannare,
                    QString::fromUtf8("Start påbörjad")};
    // This is a copy of the history's single event (50.3 s) with Id 0. Sample 5 is expected to
    // hold one event, not the history's and the copy.
    TEvent again = f.history.At(0); // saved with the log in this session
    again.Id = 0;
    // A Forbindelse event with this text gets no mark, as in the "connected" row, so sample 4 (40
    // s) stays empty.
    TEvent unmarked{MarksChart::Base().addSecs(40), TEventType::Forbindelse,
                    QStringLiteral("Ansluten till COM3")};
    f.marks->SetLogEvents({fromFile, again, unmarked});
    QCOMPARE(f.marks->Count(), 0); // no times, no marks

    const auto timeTheSamples = [&f] {
        for (int i = 0; i < 20; ++i)
            f.times.Set(i, MarksChart::Base().addSecs(10 * i));
        f.marks->Rebuild();
    };
    timeTheSamples();
    // fromFile at 30 s is sample 3, and the alarm at 50.3 s is sample 5.
    QCOMPARE(f.Marked(), (QList<int>{3, 5}));
    QCOMPARE(f.marks->EventsAt(3).constFirst().Text, fromFile.Text);
    QCOMPARE(f.marks->EventsAt(5).size(), 1);

    // Erasing the log takes the file's events with it: after refilling and retiming, only the
    // history's alarm at sample 5 is left.
    f.series->Clear();
    f.times.Clear();
    for (int i = 0; i < 20; ++i)
        f.series->AddY(600 + i);
    timeTheSamples();
    QCOMPARE(f.Marked(), QList<int>{5});
}
