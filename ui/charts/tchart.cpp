#include "tchart.h"

#include "safefile.h"
#include "tchartlines.h"
#include "toutlinegraph.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QMouseEvent>
#include <QPdfWriter>
#include <QPicture>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <optional>
#include <typeinfo>

namespace {

// The share of its band a turned label may take: a little room between bands.
constexpr double kLabelShareOfBand = 0.95;

// What the bottom axis, the title and the gaps take of a chart's height as
// laid out on screen, in its pixels; none for a chart never laid out.
std::optional<double> ShownMargins(const QCustomPlot& chart) {
    const double shownPlot = chart.axisRect()->rect().height();
    if (shownPlot <= 0 || chart.height() <= shownPlot)
        return std::nullopt;
    return chart.height() - shownPlot;
}

// Tick labels in the program's number format: no group separator, and the
// plain minus sign rather than the locale's typographic one.
class TNumberTicker : public QCPAxisTicker {
protected:
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar,
                         int precision) override {
        return QCPAxisTicker::getTickLabel(tick, locale, formatChar, precision)
            .replace(QChar(0x2212), u'-');
    }
};

// Ticks of a bottom axis that counts samples: whole numbers only.
class TIndexTicker : public TNumberTicker {
protected:
    double getTickStep(const QCPRange& range) override {
        return std::max(1.0, QCPAxisTicker::getTickStep(range));
    }
    int getSubTickCount(double tickStep) override {
        return tickStep < 5 ? int(tickStep) - 1 : QCPAxisTicker::getSubTickCount(tickStep);
    }
};

// The axis just inside an outer axis: it keeps at least a share of the plot
// width free beyond itself, so the outer axis stands that far out.
class TSpacedAxis : public QCPAxis {
public:
    TSpacedAxis(QCPAxisRect* rect, AxisType type, double share)
        : QCPAxis(rect, type), FShare(share) {}

protected:
    int calculateMargin() override {
        const int own = QCPAxis::calculateMargin();
        if (!visible())
            return own;
        return std::max(own, int(FShare * axisRect()->width() + 0.5));
    }

private:
    double FShare;
};

} // namespace

TChartSeries::TChartSeries(TChart& chart, QCPGraph* graph, TLogSeries& series,
                           std::unique_ptr<TLogSeries> owned)
    : FGraph(graph), FOwned(std::move(owned)), FSeries(&series) {
    // The chart (and with it this series) may go first, or the log series:
    // each lets go of the other. While the chart lives, so does this.
    const QPointer<TChart> alive(&chart);
    FHeld = series.Count();
    series.Changed = [alive, this] {
        if (!alive)
            return;
        const int held = FSeries ? FSeries->Count() : 0;
        const bool erased = held < FHeld;
        FHeld = held;
        alive->RequestRedraw();
        if (erased)
            emit alive->Erased();
    };
    series.Gone = [alive, this] {
        if (alive)
            FSeries = nullptr;
    };
}

TChartSeries::~TChartSeries() {
    if (FSeries && FSeries != FOwned.get()) {
        FSeries->Changed = nullptr;
        FSeries->Gone = nullptr;
    }
    if (FOwned)
        FOwned->Gone = nullptr;
}

void TChartSeries::AddY(double y) {
    if (FSeries)
        FSeries->AddY(y);
}

void TChartSeries::Clear() {
    if (FSeries)
        FSeries->Clear();
}

void TChartSeries::TakeValues(TSeriesData&& values) {
    if (FSeries)
        FSeries->TakeValues(std::move(values));
}

int TChartSeries::Count() const {
    return FSeries ? FSeries->Count() : 0;
}

double TChartSeries::YValue(int index) const {
    if (!FSeries)
        throw std::out_of_range("series index out of range");
    return FSeries->YValue(index);
}

std::optional<std::pair<double, double>> TChartSeries::ValueRange(double lower,
                                                                  double upper) const {
    const qsizetype from = std::max<qsizetype>(0, qsizetype(std::ceil(lower)));
    if (!FSeries)
        return std::nullopt;
    const TSeriesData& data = FSeries->Data();
    const qsizetype to = std::min<qsizetype>(data.Count() - 1, qsizetype(std::floor(upper)));
    if (from > to)
        return std::nullopt;
    return data.Range(from, to);
}

void TChartSeries::PrepareGraph() {
    const QCPAxis* key = FGraph->keyAxis();
    const QCPRange range = key->range();
    const int columns = key->axisRect()->width();
    static const TSeriesData kNone;
    QVector<QCPGraphData> points =
        FOutline.Outline(FSeries ? FSeries->Data() : kNone, range.lower, range.upper, columns);
    // Smoothing buys nothing where points crowd every column, and costs most there.
    FGraph->setAntialiased(points.size() < columns);
    FGraph->data()->set(points, true);
}

QString TChartSeries::Title() const {
    return FGraph->name();
}

TChart::TChart(QWidget* parent) : QCustomPlot(parent) {
    // QCustomPlot has queued a first redraw of itself. A chart is made out
    // of sight, and is drawn when it comes into sight, like every redraw
    // asked for meanwhile: a chart on a page not shown costs nothing at
    // start-up.
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    mReplotQueued = false;
    FRedrawWhenShown = true;
    plotLayout()->insertRow(0);
    QFont font = this->font();
    font.setBold(true);
    FTitle = new QCPTextElement(this, QString(), font);
    plotLayout()->addElement(0, 0, FTitle);

    // Numbers on the axes as everywhere else in the program.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    setLocale(locale);
    xAxis->setTicker(QSharedPointer<TIndexTicker>::create());
    FKeyAxes << xAxis;
    connect(xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
            [this](const QCPRange& range) { KeyRangeChanged(xAxis, range); });
    connect(this, &QCustomPlot::beforeReplot, this, &TChart::BeforeRedraw);
    setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    setNoAntialiasingOnDrag(true);
    // Lines as one polyline each, not segment by segment.
    setPlottingHint(QCP::phFastPolylines, true);
    SetUserZoom(Qt::Horizontal | Qt::Vertical);
    // Where the series' graphs will be on their layer, after everything else there.
    FLines = new TChartLines(*this, [this] { return Redrawing(); });
}

TChart::~TChart() {
    qDeleteAll(FSeries);
}

void TChart::SetTitle(const QString& title) {
    FTitle->setText(title);
    RequestRedraw();
}

QString TChart::Title() const {
    return FTitle->text();
}

TChartSeries* TChart::AddSeries(TLogSeries& series, QCPAxis* valueAxis, TColor colour,
                                bool stairs) {
    return AddGraph(series, nullptr, valueAxis, colour, stairs);
}

TChartSeries* TChart::AddSeries(const QString& title, QCPAxis* valueAxis, TColor colour,
                                bool stairs) {
    auto owned = std::make_unique<TLogSeries>(title);
    TLogSeries& series = *owned;
    return AddGraph(series, std::move(owned), valueAxis, colour, stairs);
}

TChartSeries* TChart::AddGraph(TLogSeries& series, std::unique_ptr<TLogSeries> owned,
                               QCPAxis* valueAxis, TColor colour, bool stairs) {
    QCPAxis* keyAxis = valueAxis->axisRect()->axis(QCPAxis::atBottom);
    // A band's graph is drawn within the whole plot.
    QCPAxisRect* plot = valueAxis->axisRect() == axisRect() ? nullptr : axisRect();
    auto* graph =
        new TOutlineGraph(keyAxis, valueAxis, plot, [lines = FLines](const TOutlineGraph* one) {
            return lines->Covers(one);
        });
    graph->setName(series.Title());
    graph->setPen(QPen(ColorToQColor(colour, palette())));
    graph->setLineStyle(stairs ? QCPGraph::lsStepLeft : QCPGraph::lsLine);
    graph->setScatterStyle(QCPScatterStyle::ssNone);
    // The series hands the graph an outline of at most a few points per
    // pixel column already: QCustomPlot's own sampling would only cost.
    graph->setAdaptiveSampling(false);
    auto* chartSeries = new TChartSeries(*this, graph, series, std::move(owned));
    FSeries << chartSeries;
    return chartSeries;
}

QCPAxis* TChart::AddOuterRightAxis(double percentOfPlotWidth) {
    if (!FSeries.isEmpty())
        throw std::logic_error("outer axes come before the series");
    QCPAxisRect* rect = axisRect();
    rect->removeAxis(rect->axis(QCPAxis::atRight));
    yAxis2 = rect->addAxis(QCPAxis::atRight,
                           new TSpacedAxis(rect, QCPAxis::atRight, percentOfPlotWidth / 100.0));
    yAxis2->setVisible(true);
    QCPAxis* outer = rect->addAxis(QCPAxis::atRight);
    outer->setVisible(true);
    outer->setOffset(0);
    return outer;
}

void TChart::SetFixedRange(QCPAxis* axis, double lower, double upper) {
    const QCPAxisTicker* ticker = axis->ticker().data();
    if (ticker && typeid(*ticker) == typeid(QCPAxisTicker)) // the plain default
        axis->setTicker(QSharedPointer<TNumberTicker>::create());
    FFixed.append({axis, QCPRange(lower, upper)});
    FSettingRange = true;
    axis->setRange(lower, upper);
    FSettingRange = false;
    connect(axis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, [this] {
        if (!FSettingRange)
            FZoomed = true;
    });
    SetUserZoom(FUserZoom);
}

QCPAxis* TChart::AddBand(double topPercent, double bottomPercent) {
    auto* band = new QCPAxisRect(this, false);
    band->setAutoMargins(QCP::msNone);
    band->setMargins(QMargins());
    band->setMinimumSize(0, 0); // a band may be lower than the default minimum
    band->setBackground(Qt::NoBrush);
    QCPAxis* key = band->addAxis(QCPAxis::atBottom);
    key->setVisible(false);
    key->grid()->setVisible(false);
    QCPAxis* value = band->addAxis(QCPAxis::atLeft);
    value->grid()->setVisible(false);
    for (QCPAxis* axis : {key, value})
        axis->setLayer(QStringLiteral("axes"));
    // Drags inside the band move the whole chart, like drags anywhere else.
    band->setRangeDrag(Qt::Horizontal);
    band->setRangeZoom(Qt::Horizontal);
    band->setRangeDragAxes(key, nullptr);
    band->setRangeZoomAxes(key, nullptr);
    // Bands are measured on the plot itself, not inside the inset margins.
    axisRect()->insetLayout()->setAutoMargins(QCP::msNone);
    axisRect()->insetLayout()->setMargins(QMargins());
    axisRect()->insetLayout()->addElement(
        band, QRectF(0, topPercent / 100.0, 1, (bottomPercent - topPercent) / 100.0));
    FKeyAxes << key;
    FBands.append({value, (bottomPercent - topPercent) / 100.0});
    key->setRange(xAxis->range());
    connect(key, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
            [this, key](const QCPRange& range) { KeyRangeChanged(key, range); });
    return value;
}

void TChart::SetMarksShown(bool shown) {
    FMarksShown = shown;
    RequestRedraw();
}

void TChart::SetUserZoom(Qt::Orientations orientations) {
    FUserZoom = orientations;
    axisRect()->setRangeDrag(orientations);
    axisRect()->setRangeZoom(orientations);
    QList<QCPAxis*> vertical;
    if (orientations & Qt::Vertical)
        for (const TFixedRange& fixed : FFixed)
            if (fixed.Axis->axisRect() == axisRect())
                vertical << fixed.Axis;
    axisRect()->setRangeDragAxes({xAxis}, vertical);
    axisRect()->setRangeZoomAxes({xAxis}, vertical);
}

void TChart::UndoZoom() {
    FSettingRange = true;
    for (const TFixedRange& fixed : FFixed)
        fixed.Axis->setRange(fixed.Range);
    FSettingRange = false;
    FZoomed = false;
    RequestRedraw();
}

void TChart::FitValueAxes() {
    const QCPRange keys = xAxis->range();
    FSettingRange = true; // the bottom axis keeps following the data
    for (const TFixedRange& fixed : FFixed) {
        std::optional<std::pair<double, double>> span;
        for (const TChartSeries* series : FSeries) {
            if (series->Graph()->valueAxis() != fixed.Axis)
                continue;
            if (const auto range = series->ValueRange(keys.lower, keys.upper))
                span = span ? std::pair{std::min(span->first, range->first),
                                        std::max(span->second, range->second)}
                            : *range;
        }
        if (!span)
            continue;
        const double room = span->second > span->first ? (span->second - span->first) * 0.05 : 1;
        fixed.Axis->setRange(span->first - room, span->second + room);
    }
    FSettingRange = false;
    RequestRedraw();
}

void TChart::SaveImage(const QString& path) {
    const bool pdf = path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
    // Made whole in memory first, then written as any file is: a full disk
    // leaves neither an empty nor a cut-off image in place of an earlier one.
    SaveWholeFile(path, pdf ? PdfBytes() : PngBytes());
}

QByteArray TChart::PngBytes() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!Bitmap().save(&buffer, "PNG"))
        throw std::runtime_error("the chart cannot be made a PNG image");
    return bytes;
}

QByteArray TChart::PdfBytes() {
    BeforeRedraw();
    const int width = std::max(1, this->width());
    const int height = std::max(1, this->height());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // One page the chart's size, a point to a pixel, drawn as vectors.
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setPageLayout(QPageLayout(
            QPageSize(QSizeF(width, height), QPageSize::Point, QString(), QPageSize::ExactMatch),
            QPageLayout::Portrait, QMarginsF(), QPageLayout::Point, QMarginsF()));
        writer.setCreator(QStringLiteral("Glodrik"));
        writer.setTitle(Title());
        QCPPainter painter;
        if (!painter.begin(&writer))
            throw std::runtime_error("the chart cannot be made a PDF document");
        painter.setMode(QCPPainter::pmVectorized);
        toPainter(&painter, width, height);
        painter.end();
    }
    return bytes;
}

void TChart::RequestRedraw() {
    if (!isVisible()) {
        FRedrawWhenShown = true;
        return;
    }
    replot(rpQueuedReplot);
}

void TChart::showEvent(QShowEvent* event) {
    QCustomPlot::showEvent(event);
    if (FRedrawWhenShown) {
        FRedrawWhenShown = false;
        replot(rpQueuedReplot);
    }
}

int TChart::PointsHeld() const {
    int count = 0;
    for (const TChartSeries* series : FSeries)
        count = std::max(count, series->Count());
    return count;
}

void TChart::BeforeRedraw() {
    ++FRedraws;
    if (!FZoomed) {
        // The bottom axis spans the points held.
        SetKeyRange(QCPRange(0, std::max(1, PointsHeld() - 1)));
    }
    PrepareGraphs();
}

void TChart::PrepareGraphs() {
    for (TChartSeries* series : FSeries)
        series->PrepareGraph();
}

void TChart::SetKeyRange(const QCPRange& range) {
    FSettingRange = true;
    for (QCPAxis* axis : FKeyAxes)
        axis->setRange(range);
    FSettingRange = false;
}

void TChart::KeyRangeChanged(QCPAxis* axis, const QCPRange& range) {
    if (FSettingRange)
        return;
    // A drag or zoom of one bottom axis: every band follows it.
    FZoomed = true;
    FSettingRange = true;
    for (QCPAxis* other : FKeyAxes)
        if (other != axis)
            other->setRange(range);
    FSettingRange = false;
}

void TChart::mouseDoubleClickEvent(QMouseEvent* event) {
    UndoZoom();
    event->accept();
}

void TChart::Print(QPrinter& printer, const QString& header) {
    // Margins are measured on the whole sheet, so paint from its corner.
    printer.setFullPage(true);
    const QRectF sheet = printer.pageLayout().fullRectPixels(printer.resolution());
    const QRectF paper = printer.pageLayout().paintRectPixels(printer.resolution());
    const double mm = printer.resolution() / 25.4;
    const double left = std::max(paper.left() - sheet.left(), 10 * mm);
    const double right = std::max(sheet.right() - paper.right(), 10 * mm);
    const double above = std::max(paper.top() - sheet.top(), 15 * mm);
    const double below = std::max(sheet.bottom() - paper.bottom(), 10 * mm);
    const double printedWidth = std::max(1.0, sheet.width() - left - right);
    const double room = std::max(1.0, sheet.height() - above - below);
    const double printedHeight = PrintedHeight(printedWidth, room, printer);
    const double top = above + (room - printedHeight) / 2;
    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error("the printer cannot be started");
    if (!header.isEmpty()) {
        // One small line in the top margin, over the chart's left edge.
        QFont font = this->font();
        font.setPointSizeF(8);
        painter.setFont(font);
        painter.setPen(Qt::black);
        const QFontMetricsF metrics(font, &printer);
        const double gap = 4 * mm;
        const double baseline = std::max(gap + metrics.ascent(), above - gap - metrics.descent());
        painter.drawText(QPointF(left, baseline),
                         metrics.elidedText(header, Qt::ElideRight, printedWidth));
    }
    PaintVector(painter, QRectF(left, top, printedWidth, printedHeight), printer);
    painter.end();
}

double TChart::PrintedHeight(double width, double most, const QPaintDevice& device) const {
    double height = width * std::max(1, this->height()) / std::max(1, this->width());
    const double scale = double(device.logicalDpiY()) / std::max(1, logicalDpiY());
    const double margins = ShownMargins(*this).value_or(0) * scale;
    for (const TBand& band : FBands) {
        if (band.Value->label().isEmpty() || band.Fraction <= 0)
            continue;
        const double length =
            QFontMetricsF(band.Value->labelFont(), &device).horizontalAdvance(band.Value->label());
        height = std::max(height, margins + length / (band.Fraction * kLabelShareOfBand));
    }
    return std::min(height, most);
}

QList<QFont> TChart::FitBandLabels(double height, const QPaintDevice& device) {
    QList<QFont> before;
    // A chart never laid out yet is given a usual share for its margins.
    const double margins = ShownMargins(*this).value_or(0.2 * height);
    const double plot = std::max(1.0, height - margins);
    for (const TBand& band : std::as_const(FBands)) {
        QFont font = band.Value->labelFont();
        before.append(font);
        const QString label = band.Value->label();
        if (label.isEmpty())
            continue;
        // The label is turned on its side: its length stands in the band.
        const double room = band.Fraction * plot * kLabelShareOfBand;
        const double length = QFontMetricsF(font, &device).horizontalAdvance(label);
        if (length <= room || font.pointSizeF() <= 0)
            continue;
        font.setPointSizeF(
            std::max(kLeastBandLabelPoints, font.pointSizeF() * room / length));
        band.Value->setLabelFont(font);
    }
    return before;
}

void TChart::RestoreBandLabels(const QList<QFont>& fonts) {
    for (qsizetype i = 0; i < fonts.size() && i < FBands.size(); ++i)
        FBands[i].Value->setLabelFont(fonts[i]);
}

void TChart::PaintVector(QPainter& painter, const QRectF& target, const QPaintDevice& device) {
    // The chart is laid out anew at the target's size, counted in the
    // picture's pixels: its fonts then keep the point sizes they have on
    // screen, where laying it out at its screen size and shrinking that to
    // the page would leave them at a third or less.
    QPicture picture;
    const int width =
        std::max(1, qRound(target.width() * picture.logicalDpiX() / device.logicalDpiX()));
    const int height =
        std::max(1, qRound(target.height() * picture.logicalDpiY() / device.logicalDpiY()));
    {
        QCPPainter recorder(&picture);
        recorder.setMode(QCPPainter::pmVectorized);
        recorder.setMode(QCPPainter::pmNoCaching);
        BeforeRedraw(); // the view as the next redraw would show it
        const QList<QFont> labels = FitBandLabels(height, picture);
        toPainter(&recorder, width, height);
        RestoreBandLabels(labels);
    }
    painter.save();
    painter.translate(target.topLeft());
    // Playing a picture back scales it from its resolution to the device's.
    painter.scale(target.width() / width * picture.logicalDpiX() / device.logicalDpiX(),
                  target.height() / height * picture.logicalDpiY() / device.logicalDpiY());
    painter.drawPicture(0, 0, picture);
    painter.restore();
    // The layout on screen again at the next redraw.
    RequestRedraw();
}

QPixmap TChart::Bitmap() {
    BeforeRedraw();
    return toPixmap(std::max(1, width()), std::max(1, height()));
}

void TChart::CopyToClipboardBitmap() {
    QApplication::clipboard()->setPixmap(Bitmap());
}
