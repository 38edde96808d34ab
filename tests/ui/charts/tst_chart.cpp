#include "tst_chart.h"

#include "chartfixture.h"
#include "tchart.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <memory>

namespace {

void Wheel(TChart& chart, int delta) {
    const QPointF at = chart.axisRect()->center();
    QWheelEvent event(at, chart.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&chart, &event);
}

// The bounding box of the non-white pixels of an image.
QRect InkBox(const QImage& image) {
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 250) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// The keys the graph draws, after a redraw.
QList<double> DrawnKeys(TChart& chart, const TChartSeries* series) {
    chart.replot();
    QList<double> keys;
    for (const QCPGraphData& point : *series->Graph()->data())
        keys << point.key;
    return keys;
}

struct PdfWord {
    QString Text;
    QRectF Box; // in points from the page's top left corner
};

// The words of a one-page PDF with their boxes, as pdftotext finds them.
QList<PdfWord> PdfWords(const QString& pdftotext, const QString& pdf) {
    QProcess text;
    text.start(pdftotext, {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!text.waitForFinished(30000) || text.exitCode() != 0)
        return {};
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<PdfWord> words;
    const QString html = QString::fromUtf8(text.readAllStandardOutput());
    for (const QRegularExpressionMatch& match : word.globalMatch(html)) {
        const QPointF from(match.captured(1).toDouble(), match.captured(2).toDouble());
        const QPointF to(match.captured(3).toDouble(), match.captured(4).toDouble());
        QString shown = match.captured(5);
        shown.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        words.append({shown, QRectF(from, to)});
    }
    return words;
}

} // namespace

void TestChart::seriesHoldIndexedPoints() {
    ChartFixture f;
    for (double y : {612.0, 613.5, -1.0})
        f.series->AddY(y);
    QCOMPARE(f.series->Count(), 3);
    QCOMPARE(f.series->YValue(1), 613.5);
    QCOMPARE(DrawnKeys(f.chart, f.series), (QList<double>{0, 1, 2}));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, f.series->YValue(3));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, f.series->YValue(-1));

    f.series->Clear();
    QCOMPARE(f.series->Count(), 0);
    f.series->AddY(7);
    QCOMPARE(DrawnKeys(f.chart, f.series), QList<double>{0});
}

void TestChart::appendsAreRedrawnOncePerPass() {
    ChartFixture f;
    f.Settle();
    const quint64 before = f.chart.Redraws();
    for (int i = 0; i < 1000; ++i)
        f.series->AddY(600 + i % 50);
    QCOMPARE(f.chart.Redraws(), before); // nothing drawn while appending
    f.Settle();
    QCOMPARE(f.chart.Redraws(), before + 1);
}

// A chart draws a log's series, and either may go first: a chart left
// without its series draws nothing, and a series left without its chart
// changes without asking anything of it.
void TestChart::logSeriesAndChartOutliveEachOther() {
    auto series = std::make_unique<TLogSeries>(QStringLiteral("Temp"));
    {
        ChartFixture f;
        TChartSeries* drawn = f.chart.AddSeries(*series, f.chart.yAxis, clRed);
        const quint64 before = f.chart.Redraws();
        series->AddY(650);
        f.Settle();
        QCOMPARE(f.chart.Redraws(), before + 1); // a change asks for a redraw
        QCOMPARE(drawn->Count(), 1);
        series.reset();
        QCOMPARE(drawn->Log(), nullptr);
        QCOMPARE(drawn->Count(), 0);
        f.chart.RequestRedraw();
        f.Settle(); // drawn without its series
        QCOMPARE(drawn->Graph()->data()->size(), 0);
    }
    TLogSeries kept(QStringLiteral("Matning"));
    {
        ChartFixture f;
        f.chart.AddSeries(kept, f.chart.yAxis, clRed);
    }
    kept.AddY(40); // the chart is gone
    QCOMPARE(kept.Count(), 1);
}

// A chart out of sight (a page not shown) is not drawn, not even the first
// time, until it comes into sight; then it shows every point added meanwhile.
void TestChart::chartOutOfSightIsDrawnWhenShown() {
    TChart chart;
    chart.resize(640, 400);
    chart.SetFixedRange(chart.yAxis, 500, 800);
    TChartSeries* series = chart.AddSeries(QStringLiteral("Temp"), chart.yAxis, clRed);
    QCoreApplication::processEvents();
    for (int i = 0; i < 3; ++i)
        series->AddY(600);
    QCoreApplication::processEvents();
    QCOMPARE(chart.Redraws(), 0u);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    QTRY_VERIFY(chart.Redraws() > 0);
    QCOMPARE(chart.xAxis->range(), QCPRange(0, 2));
}

void TestChart::bottomAxisFollowsPointsUntilUserZooms() {
    ChartFixture f;
    for (int i = 0; i < 10; ++i)
        f.series->AddY(600);
    f.Settle();
    QCOMPARE(f.chart.xAxis->range(), QCPRange(0, 9));

    Wheel(f.chart, 120);
    f.Settle();
    QVERIFY(f.chart.Zoomed());
    const QCPRange zoomed = f.chart.xAxis->range();
    QVERIFY(zoomed.size() < 9);
    for (int i = 0; i < 10; ++i)
        f.series->AddY(600);
    f.Settle();
    QCOMPARE(f.chart.xAxis->range(), zoomed); // the user's view stays
    QCOMPARE(f.series->Count(), 20);          // and only the view changed

    f.chart.UndoZoom();
    f.Settle();
    QVERIFY(!f.chart.Zoomed());
    QCOMPARE(f.chart.xAxis->range(), QCPRange(0, 19));
}

void TestChart::undoZoomRestoresFixedRanges() {
    ChartFixture f;
    f.chart.yAxis->setRange(550, 560); // as a drag would
    QVERIFY(f.chart.Zoomed());
    f.chart.UndoZoom();
    QCOMPARE(f.chart.yAxis->range(), QCPRange(500, 800));
    QVERIFY(!f.chart.Zoomed());

    // Double-clicking is the mouse's way back.
    f.chart.yAxis->setRange(550, 560);
    QTest::mouseDClick(&f.chart, Qt::LeftButton, {}, f.chart.axisRect()->center());
    QCOMPARE(f.chart.yAxis->range(), QCPRange(500, 800));
}

void TestChart::bandsLieInTheirShareOfThePlot() {
    TChart chart;
    chart.resize(700, 500);
    QCPAxis* upper = chart.AddBand(2, 10);
    QCPAxis* lower = chart.AddBand(77, 85);
    chart.SetFixedRange(upper, 0, 1);
    chart.SetFixedRange(lower, 0, 1);
    chart.AddSeries(QStringLiteral("Termostat"), upper, clRed, true);
    chart.replot();
    const QRect plot = chart.axisRect()->rect();
    for (auto [axis, top, bottom] : {std::tuple{upper, 2.0, 10.0}, std::tuple{lower, 77.0, 85.0}}) {
        const QRect band = axis->axisRect()->rect();
        QVERIFY2(qAbs(band.top() - (plot.top() + plot.height() * top / 100)) <= 1,
                 qPrintable(QStringLiteral("band %1..%2 plot %3..%4")
                                .arg(band.top())
                                .arg(band.bottom())
                                .arg(plot.top())
                                .arg(plot.bottom())));
        QVERIFY(qAbs(band.top() + band.height() - (plot.top() + plot.height() * bottom / 100)) <=
                1);
        QCOMPARE(band.left(), plot.left());
        QCOMPARE(band.width(), plot.width());
        // 0 and 1 are the band's lower and upper edges.
        QVERIFY(qAbs(axis->coordToPixel(1) - band.top()) <= 1);
        QVERIFY(qAbs(axis->coordToPixel(0) - band.bottom()) <= 1);
    }
    QVERIFY(chart.Series().constFirst()->Graph()->lineStyle() == QCPGraph::lsStepLeft);

    // A trace at 0 lies on its band's lower edge, and is drawn there.
    for (int i = 0; i < 20; ++i)
        chart.Series().constFirst()->AddY(0);
    const QImage image = chart.Bitmap().toImage();
    const int y = qRound(upper->coordToPixel(0) * image.devicePixelRatio());
    int red = 0;
    for (int x = 0; x < image.width(); ++x)
        red += image.pixelColor(x, y) == QColor(Qt::red);
    QVERIFY2(red > plot.width() / 2, qPrintable(QString::number(red)));
}

void TestChart::bandsScrollTogether() {
    TChart chart;
    QCPAxis* band = chart.AddBand(2, 10);
    QCPAxis* bandKey = band->axisRect()->axis(QCPAxis::atBottom);
    TChartSeries* series = chart.AddSeries(QStringLiteral("Skruv"), band, clGreen, true);
    for (int i = 0; i < 100; ++i)
        series->AddY(i % 2);
    chart.replot();
    QCOMPARE(bandKey->range(), QCPRange(0, 99));
    QCOMPARE(chart.xAxis->range(), QCPRange(0, 99));

    bandKey->setRange(10, 20); // a drag inside the band
    QCOMPARE(chart.xAxis->range(), QCPRange(10, 20));
    chart.xAxis->setRange(30, 40); // a drag elsewhere
    QCOMPARE(bandKey->range(), QCPRange(30, 40));
    QVERIFY(chart.Zoomed());
}

void TestChart::outerAxisStandsOutByShareOfPlotWidth() {
    TChart chart;
    chart.resize(1000, 400);
    QCPAxis* outer = chart.AddOuterRightAxis(7);
    chart.SetFixedRange(chart.yAxis2, 0, 100);
    chart.SetFixedRange(outer, -1200, 1200);
    chart.AddSeries(QStringLiteral("Integrator"), outer, clRed);
    chart.replot();
    chart.replot(); // the share follows the plot width of the last layout
    const double share = 0.07 * chart.axisRect()->width();
    QVERIFY2(qAbs(outer->offset() - share) <= outer->tickLengthIn() + 1,
             qPrintable(
                 QStringLiteral("offset %1, 7 % of the plot %2").arg(outer->offset()).arg(share)));
    QVERIFY(outer->visible() && chart.yAxis2->visible());
}

// A chart printed on A4 as laid out on screen: one page, across the page
// between the printer's margins (at least 10 mm), vertically centred, in
// the proportions it has on screen, its texts at their on-screen point
// sizes whatever its size on screen (a maximised window's chart shrunk
// whole to the page had 3-point text), and the header line in the top
// margin above the chart's left edge.
void TestChart::printsOnePageBetweenTheMargins_data() {
    QTest::addColumn<QSize>("screen");
    QTest::newRow("800 x 400") << QSize(800, 400);
    QTest::newRow("maximised, 1500 x 500") << QSize(1500, 500);
    QTest::newRow("narrow and tall, 500 x 600") << QSize(500, 600);
}

void TestChart::printsOnePageBetweenTheMargins() {
    QFETCH(QSize, screen);
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    ChartFixture f;
    f.chart.resize(screen);
    f.chart.SetTitle(QStringLiteral("Temperaturlogg"));
    // Without the grid, whose dotted lines a PDF viewer draws differently.
    f.chart.xAxis->grid()->setVisible(false);
    f.chart.yAxis->grid()->setVisible(false);
    for (int i = 0; i < 50; ++i)
        f.series->AddY(600 + i);
    QTemporaryDir folder;
    const auto print = [&](const QString& name, const QString& header) {
        const QString pdf = folder.filePath(name);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Portrait);
        f.chart.Print(printer, header);
        return pdf;
    };
    const QString plain = print(QStringLiteral("chart.pdf"), QString());
    const QString header = QString::fromUtf8("Glodrik – Temperatur/Matning – 2026-12-13 15:40:00 – "
                                             "Kolvo version 1.07");
    const QString headed = print(QStringLiteral("headed.pdf"), header);
    QVERIFY(QFileInfo(plain).size() > 0);
    // The margins the chart keeps, as shares of the page's width and height.
    QPrinter probe(QPrinter::HighResolution);
    probe.setOutputFormat(QPrinter::PdfFormat);
    probe.setPageSize(QPageSize(QPageSize::A4));
    const QMarginsF margins = probe.pageLayout().margins(QPageLayout::Millimeter);
    const double sideLeft = std::max(margins.left(), 10.0) / 210;
    const double sideRight = std::max(margins.right(), 10.0) / 210;
    const double topMargin = std::max(margins.top(), 15.0) / 297;
    if (pdftoppm.isEmpty() || pdftotext.isEmpty())
        QSKIP("pdftoppm and pdftotext (poppler-utils) are needed to look at the page");

    QProcess render;
    render.start(pdftoppm, {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-png"),
                            plain, folder.filePath(QStringLiteral("page"))});
    QVERIFY(render.waitForFinished(30000));
    QCOMPARE(render.exitCode(), 0);
    QDir dir(folder.path());
    const QStringList pages = dir.entryList({QStringLiteral("page*.png")});
    QCOMPARE(pages.size(), 1); // one page
    const QImage page(dir.filePath(pages.constFirst()));
    const QRect ink = InkBox(page);
    QVERIFY(ink.isValid());
    // The chart's white background is ink-free; its axes and labels mark its extent.
    const double left = double(ink.left()) / page.width();
    const double right = double(ink.right() + 1) / page.width();
    QVERIFY2(left >= sideLeft - 0.005 && left <= sideLeft + 0.05, qPrintable(QString::number(left)));
    QVERIFY2(right >= 1 - sideRight - 0.05 && right <= 1 - sideRight + 0.005,
             qPrintable(QString::number(right)));
    // Vertically centred, as tall as the on-screen proportions make it.
    const double above = ink.top(), below = page.height() - 1 - ink.bottom();
    QVERIFY2(qAbs(above - below) <= page.height() * 0.06,
             qPrintable(QStringLiteral("%1 / %2").arg(above).arg(below)));
    const double expectedHeight =
        page.width() * (1 - sideLeft - sideRight) * screen.height() / screen.width();
    QVERIFY2(qAbs(ink.height() - expectedHeight) <= expectedHeight * 0.1,
             qPrintable(QStringLiteral("%1 of %2").arg(ink.height()).arg(expectedHeight)));

    // The texts, measured in points: as on screen, and the header above.
    const QList<PdfWord> words = PdfWords(pdftotext, headed);
    const double fontPoints = f.chart.xAxis->tickLabelFont().pointSizeF();
    // The header is the line that begins with "Glodrik".
    const auto first = std::find_if(words.begin(), words.end(), [](const PdfWord& word) {
        return word.Text == QStringLiteral("Glodrik");
    });
    QVERIFY(first != words.end());
    const double headerTop = first->Box.top();
    QStringList wrong;
    QList<PdfWord> headerWords;
    double chartTop = 1e9;
    for (const PdfWord& word : words) {
        if (qAbs(word.Box.top() - headerTop) < 1) {
            headerWords << word;
            continue;
        }
        chartTop = std::min(chartTop, word.Box.top());
        // A word's box is about its font's height: from ascent to descent.
        if (word.Box.height() < fontPoints * 0.9 || word.Box.height() > fontPoints * 1.8)
            wrong << QStringLiteral("%1: %2 pt").arg(word.Text).arg(word.Box.height());
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral(", "))));
    QVERIFY(words.size() > headerWords.size() + 5); // tick labels, title, legend
    QStringList headerText;
    for (const PdfWord& word : headerWords) {
        headerText << word.Text;
        QVERIFY2(word.Box.bottom() < chartTop, qPrintable(word.Text));
        QVERIFY2(word.Box.bottom() <= 842 * topMargin, qPrintable(word.Text));
        QVERIFY2(word.Box.height() < fontPoints * 1.5, qPrintable(word.Text));
    }
    QCOMPARE(headerText.join(u' '), header);
    QVERIFY2(qAbs(headerWords.constFirst().Box.left() - 595 * sideLeft) < 3,
             qPrintable(QString::number(headerWords.constFirst().Box.left())));
}

// Bands as the sequence log has them, 8 % of the plot each, printed at a
// report's size: each rotated label stands within its band, none over the
// next one's, and the fonts on screen are as they were.
void TestChart::bandLabelsStandApartInPrint() {
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        QSKIP("pdftotext (poppler-utils) is needed to look at the page");
    ChartFixture f;
    f.chart.resize(900, 420);
    const QStringList labels{QStringLiteral("Termostat"), QStringLiteral("Skruv"),
                             QStringLiteral("Fotocell"), QStringLiteral("Rotor"),
                             QString::fromUtf8("Spjäll"), QString::fromUtf8("Fläkt")};
    QList<QCPAxis*> bands;
    QList<QFont> shown;
    for (int i = 0; i < labels.size(); ++i) {
        bands << f.chart.AddBand(2 + 15 * i, 10 + 15 * i);
        bands.last()->setLabel(labels[i]);
        shown << bands.last()->labelFont();
    }
    f.chart.replot();
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("bands.pdf"));
    {
        QPdfWriter writer(pdf);
        writer.setResolution(300);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        const double mm = writer.resolution() / 25.4;
        f.chart.PaintVector(painter, QRectF(0, 0, 180 * mm, 84 * mm), writer);
    }
    QList<QRectF> boxes;
    for (const PdfWord& word : PdfWords(pdftotext, pdf))
        if (labels.contains(word.Text))
            boxes << word.Box;
    QCOMPARE(boxes.size(), labels.size());
    for (int i = 0; i < boxes.size(); ++i) {
        QVERIFY2(boxes[i].height() > boxes[i].width(), "turned on its side");
        QVERIFY2(boxes[i].height() >= TChart::kLeastBandLabelPoints, "readable");
        for (int j = i + 1; j < boxes.size(); ++j)
            QVERIFY2(!boxes[i].intersects(boxes[j]),
                     qPrintable(QStringLiteral("%1 over %2").arg(i).arg(j)));
    }
    for (int i = 0; i < labels.size(); ++i)
        QCOMPARE(bands[i]->labelFont(), shown[i]);
}

void TestChart::copiesChartAtScreenSize() {
    ChartFixture f;
    f.chart.resize(500, 300);
    f.series->AddY(650);
    QGuiApplication::clipboard()->clear();
    f.chart.CopyToClipboardBitmap();
    const QImage copied = QGuiApplication::clipboard()->image();
    QCOMPARE(copied.size(), QSize(500, 300) * f.chart.devicePixelRatioF());
    QVERIFY(InkBox(copied).isValid()); // something was drawn
}
