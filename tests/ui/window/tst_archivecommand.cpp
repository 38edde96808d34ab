#include "tst_archivecommand.h"

#include "csvfile.h"
#include "eventlines.h"
#include "logfile.h"
#include "safefile.h"
#include "tarchivecommand.h"
#include "tarchivedialog.h"
#include "tchart.h"
#include "tchartreadout.h"
#include "teventmarks.h"
#include "tformmain.h"
#include "tlivelogs.h"
#include "tlogcommands.h"
#include "twindowevents.h"
#include "ui_tformmain.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// Two hours of rows, 06:00 to 08:00, in the day file of `day`.
void WriteDay(const QString& folder, QDate day) {
    const QLocale swedish(QLocale::Swedish, QLocale::Sweden);
    QStringList titles;
    for (const LogLayout* layout : {&kTempLogLayout, &kStateLogLayout})
        titles << layout->Titles();
    QByteArray text = CsvHead(titles, swedish);
    const QDateTime start(day, QTime(6, 0));
    for (int s = 0; s < 7200; ++s)
        AppendCsvRow(
            text, start.addSecs(s), s,
            std::array<double, 10>{650.0 + s % 100, 40, -12, 87, 1, double(s / 60 % 2), 1, 1, 0, 1},
            swedish);
    SaveWholeFile(folder + u'/' + day.toString(Qt::ISODate) + QStringLiteral(".csv"), text);
}

// The event file of `day` with these events.
void WriteEvents(const QString& folder, QDate day, const QList<TEvent>& events) {
    QStringList lines;
    for (const TEvent& event : events)
        lines << EventLine(event);
    SaveWholeFile(folder + u'/' + day.toString(Qt::ISODate) + QStringLiteral(".Evt"),
                  LogFileText(lines));
}

// Whether any pixel of the columns x0..x1 of the plot in `image` (the rows
// `plot` spans: not the legend) has one of `colours`.
bool AnyOf(const QImage& image, const QRect& plot, int x0, int x1, const QList<QRgb>& colours) {
    for (int x = x0; x <= x1; ++x)
        for (int y = plot.top(); y <= plot.bottom(); ++y)
            if (colours.contains(image.pixel(x, y) | 0xFF000000))
                return true;
    return false;
}

} // namespace

void TestArchiveCommand::aSpanOfDaysFillsBothChartsWithAGap() {
    QTemporaryDir folder;
    const QDate first(2026, 11, 2);
    WriteDay(folder.path(), first);
    WriteDay(folder.path(), first.addDays(2)); // the day between is missing
    // An alarm during the first day's rows; the line lost on the missing day.
    TEvent alarm;
    alarm.Time = QDateTime(first, QTime(6, 30));
    alarm.Type = TEventType::Larm;
    alarm.Text = QStringLiteral("Larm: Pellets Slut");
    WriteEvents(folder.path(), first, {alarm});
    TEvent lost;
    lost.Time = QDateTime(first.addDays(1), QTime(12, 0));
    lost.Type = TEventType::Forbindelse;
    lost.Text = QString::fromUtf8("Förbindelsen bröts");
    WriteEvents(folder.path(), first.addDays(1), {lost});
    TFormMain form;
    form.resize(1200, 800);
    form.show();
    Ui::TFormMain& ui = form.Form();
    form.Archive().Read(folder.path(), first, first.addDays(2));
    QTRY_VERIFY(!form.Archive().Job());

    // A sample a second from the first midnight to the last row, in both logs.
    const qint64 samples = 2 * 86400 + 8 * 3600;
    const TLogSeries* temperature = form.Logs().TemperatureSeries().constFirst();
    const TLogSeries* screw = form.Logs().SequenceSeries()[1];
    QCOMPARE(temperature->Count(), samples);
    QCOMPARE(screw->Count(), samples);
    QCOMPARE(temperature->YValue(6 * 3600), 650.0);
    QVERIFY(std::isnan(temperature->YValue(86400 + 7 * 3600)));
    // (The status line shows it until the mouse passes a control's tip.)
    QCOMPARE(
        form.Archive().Summary(),
        QString::fromUtf8("Arkivet 2026-11-02 – 2026-11-04: 2 dagar, %1 rader lästa, 2 händelser")
            .arg(QLocale().toString(14400)));
    // The events are marked on both charts at their seconds, and listed.
    for (TChart* chart : {ui.Chart1, ui.Chart2}) {
        auto* marks = dynamic_cast<TEventMarks*>(chart->Marks());
        QVERIFY(marks);
        QVERIFY(marks->EventsAt(6 * 3600).isEmpty());
        QCOMPARE(marks->EventsAt(6 * 3600 + 1800).size(), 1);
        QCOMPARE(marks->EventsAt(6 * 3600 + 1800).first().Text, alarm.Text);
        QCOMPARE(marks->EventsAt(86400 + 12 * 3600).first().Text, lost.Text);
    }
    QCOMPARE(form.Events().History().Count(), 2);
    QVERIFY(!form.TempLog().Unsaved() && !form.StateLog().Unsaved());

    // The readout names the date and the time, and no value in a gap.
    ui.Chart1->replot();
    TChartReadout& readout = form.TempLog().Readout();
    const auto lineAt = [&](double key) {
        readout.ShowAt(
            QPointF(ui.Chart1->xAxis->coordToPixel(key), ui.Chart1->axisRect()->center().y()));
        QStringList texts;
        for (const TChartReadout::TLine& line : readout.Lines())
            texts << line.Text;
        return texts.join(u'|');
    };
    const QString atRow = lineAt(6 * 3600 + 1800);
    QVERIFY2(atRow.startsWith(QStringLiteral("2026-11-02 06:")) && atRow.contains(u"Temp: 6"),
             qPrintable(atRow));
    const QString inGap = lineAt(86400 + 43200);
    QVERIFY2(inGap.startsWith(QStringLiteral("2026-11-03 ")) &&
                 inGap.contains(QString::fromUtf8("Temp: –")),
             qPrintable(inGap));
    readout.Hide();

    // On the chart of the whole span: the rows' hours drawn, the missing day
    // (and the nights around it) a gap in every series' colour.
    for (TChart* chart : {ui.Chart1, ui.Chart2}) {
        ui.PageControl1->setCurrentWidget(chart == ui.Chart1 ? ui.TabSheet4 : ui.TabSheet3);
        chart->replot();
        const QImage image = chart->grab().toImage();
        QList<QRgb> colours;
        for (const TChartSeries* series : chart->Series())
            colours << (series->Graph()->pen().color().rgb() | 0xFF000000);
        const QRect plot = chart->axisRect()->rect();
        const auto pixel = [chart](double key) { return int(chart->xAxis->coordToPixel(key)); };
        QVERIFY(AnyOf(image, plot, pixel(6 * 3600), pixel(8 * 3600), colours));
        QVERIFY(
            AnyOf(image, plot, pixel(2 * 86400 + 6 * 3600), pixel(2 * 86400 + 8 * 3600), colours));
        QVERIFY2(!AnyOf(image, plot, pixel(8 * 3600) + 3, pixel(2 * 86400 + 6 * 3600) - 3, colours),
                 chart == ui.Chart1 ? "temperature chart" : "sequence chart");
    }
}

void TestArchiveCommand::theDialogRefusesWhatCannotBeRead() {
    QTemporaryDir folder;
    TArchiveDialog dialog(folder.filePath(QStringLiteral("none")), QDate(2026, 11, 9));
    QCOMPARE(dialog.First(), QDate(2026, 11, 3)); // a week
    QPushButton* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    QVERIFY(!ok->isEnabled());
    QCOMPARE(dialog.Problem(), QString::fromUtf8("Mappen finns inte."));
    dialog.SetFolder(folder.path());
    QVERIFY(ok->isEnabled());
    dialog.SetSpan(QDate(2026, 11, 9), QDate(2026, 11, 8));
    QVERIFY(!ok->isEnabled());
    QCOMPARE(dialog.Problem(), QString::fromUtf8("Från-datumet är efter till-datumet."));
}
