#pragma once

#include "logseries.h"
#include "seriesdata.h"
#include "tcolor.h"
#include "tseriesoutline.h"

#include <QColor>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

#include <qcustomplot.h>

class QPainter;
class QPaintDevice;
class QPrinter;
class QRectF;
class TChartLines;
class TChart;

// Marks at samples that someone draws on a chart (its events): the readout
// comes to rest on a mark near the mouse and lists what the marks there say.
class TChartMarks {
public:
    struct TLine {
        QString Text;
        QColor Colour;
    };
    virtual ~TChartMarks() = default;
    // The marked sample nearest to pixel column x, no further than `reach`
    // pixels from it; -1 for none.
    virtual int MarkNear(double x, double reach) const = 0;
    // What the marks at a sample say, top to bottom.
    virtual QList<TLine> MarkLines(int index) const = 0;
};

// One series of a chart: a log series drawn, its points' x the index of the
// point (the number of points held before it was added). The log series
// keeps the points (the chart's own, or a log's that outlives nothing of the
// chart); its graph gets, before each redraw, the outline of the stretch in
// view, and every change of the points asks for a redraw.
class TChartSeries {
public:
    TChartSeries(TChart& chart, QCPGraph* graph, TLogSeries& series,
                 std::unique_ptr<TLogSeries> owned = nullptr);
    ~TChartSeries();
    TChartSeries(const TChartSeries&) = delete;
    TChartSeries& operator=(const TChartSeries&) = delete;

    // Appends y at x = Count(); the chart redraws once the current event is done.
    void AddY(double y);
    // Removes every point; the next AddY gets x = 0.
    void Clear();
    // The points become these values, taken over as they are (a file read
    // into values of its own, without a copy).
    void TakeValues(TSeriesData&& values);
    int Count() const;
    // The y of the point at a 0-based index; the index must be below Count().
    double YValue(int index) const;

    QString Title() const;
    // The log series drawn; none once it has gone (a chart may outlive the
    // log it showed: it then draws nothing).
    TLogSeries* Log() const { return FSeries; }
    QCPGraph* Graph() const { return FGraph; }
    QColor Colour() const { return FGraph->pen().color(); }

    // The lowest and highest value of the points whose index lies within
    // lower..upper; none when no point does.
    std::optional<std::pair<double, double>> ValueRange(double lower, double upper) const;

    // Hands the graph the points that draw its key axis' current range.
    void PrepareGraph();

private:
    QCPGraph* FGraph;
    std::unique_ptr<TLogSeries> FOwned; // the series, when the chart keeps it
    TLogSeries* FSeries;                // none once the series has gone
    TSeriesOutline FOutline;
    int FHeld = 0; // the points at the last change: fewer now is an erase
};

// A chart on QCustomPlot: a bold title over one main plot area whose bottom
// axis follows the points held until the user zooms or scrolls with the mouse
// (wheel, drag; a double click undoes it). Value axes keep the fixed ranges
// they were given. Appends only request a redraw; all requests of one pass
// of the event loop give one redraw.
class TChart : public QCustomPlot {
    Q_OBJECT

public:
    explicit TChart(QWidget* parent = nullptr);
    ~TChart() override;

    void SetTitle(const QString& title);
    QString Title() const;

    // A line (or stair-step line) without point markers, drawn against the
    // main bottom axis or the bottom axis of a band.
    // Draws a log's series, which must outlive the chart or not change
    // once the chart is gone.
    TChartSeries* AddSeries(TLogSeries& series, QCPAxis* valueAxis, TColor colour,
                            bool stairs = false);
    // A series of the chart's own.
    TChartSeries* AddSeries(const QString& title, QCPAxis* valueAxis, TColor colour,
                            bool stairs = false);
    const QList<TChartSeries*>& Series() const { return FSeries; }
    // The points of the longest series: what the bottom axis spans.
    int PointsHeld() const;

    // The marks drawn on the chart, if any (they set themselves here), and
    // whether they are shown ("Visa händelser" in the menu; on at first).
    void SetMarks(TChartMarks* marks) { FMarks = marks; }
    TChartMarks* Marks() const { return FMarks; }
    void SetMarksShown(bool shown);
    bool MarksShown() const { return FMarksShown; }

    // A value axis whose range is fixed: zooming may change it, UndoZoom puts it back.
    void SetFixedRange(QCPAxis* axis, double lower, double upper);

    // A further value axis on the right, beyond the right axis (yAxis2, made
    // anew), standing a share of the plot width out from the plot. Call
    // before adding series.
    QCPAxis* AddOuterRightAxis(double percentOfPlotWidth);

    // A separate plot area over a band of the main one, given in percent of
    // its height from the top; its bottom axis (hidden) follows the main one.
    // Returns the band's left axis.
    QCPAxis* AddBand(double topPercent, double bottomPercent);

    // Mouse zoom and scroll in these directions only.
    void SetUserZoom(Qt::Orientations orientations);

    // Drops the user's zoom and scroll: fixed ranges again, the bottom axis
    // over every point held.
    void UndoZoom();
    bool Zoomed() const { return FZoomed; }
    // Fits each value axis to the values its series show in the bottom
    // axis' current range, with a little room above and below; the bottom
    // axis is left as it is. UndoZoom puts the fixed ranges back.
    void FitValueAxes();

    // Saves the chart at its size on screen: a PDF for a name ending in
    // ".pdf", else a PNG image. Throws std::runtime_error "Cannot create
    // file <path>" when it cannot be written.
    void SaveImage(const QString& path);
    // The chart at its size on screen as the bytes of a PNG image, or of a
    // one-page PDF document drawn as vectors.
    QByteArray PngBytes();
    QByteArray PdfBytes();

    // The chart as laid out on screen, on one page: the width of the page
    // between its margins (at least 10 mm), the on-screen aspect ratio,
    // centred vertically, its texts at their on-screen point sizes (a
    // band's label smaller where it would not fit its band). `header`, if
    // any, is one small line in the top margin.
    void Print(QPrinter& printer, const QString& header = QString());
    // Paints the chart as vector graphics into `target` of a painter on
    // `device`, laid out at that size with its on-screen font sizes; a
    // band's label that would reach beyond its band (and overprint the next
    // one's) is made smaller, down to kLeastBandLabelPoints.
    void PaintVector(QPainter& painter, const QRectF& target, const QPaintDevice& device);
    static constexpr double kLeastBandLabelPoints = 5.0;
    // The height, in the units of `device`, that a chart `width` wide is
    // given on paper: the on-screen proportions, or taller where its bands'
    // labels need it to stand at their own size, but no more than `most`.
    double PrintedHeight(double width, double most, const QPaintDevice& device) const;
    // Puts an image of the chart at its size on screen on the clipboard.
    void CopyToClipboardBitmap();
    // The image the clipboard receives.
    QPixmap Bitmap();

    // Asks for one redraw after the current event; a chart out of sight (on
    // a page not shown) redraws when it comes into sight.
    void RequestRedraw();
    // The colour the chart is drawn on.
    QColor BackgroundColour() const { return mBackgroundBrush.color(); }

    // How many redraws ran (for tests and the benchmark).
    quint64 Redraws() const { return FRedraws; }
    // Whether a redraw is painting the chart's buffers now.
    bool Redrawing() const { return mReplotting; }
    // The series' lines as kept between redraws.
    TChartLines& Lines() { return *FLines; }

signals:
    // A series lost points (it was cleared, the log erased or replaced).
    void Erased();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    TChartSeries* AddGraph(TLogSeries& series, std::unique_ptr<TLogSeries> owned,
                           QCPAxis* valueAxis, TColor colour, bool stairs);
    void BeforeRedraw();
    void PrepareGraphs();
    void KeyRangeChanged(QCPAxis* axis, const QCPRange& range);
    void SetKeyRange(const QCPRange& range);

    QCPTextElement* FTitle = nullptr;
    TChartLines* FLines = nullptr;
    QList<TChartSeries*> FSeries;
    QList<QCPAxis*> FKeyAxes; // the main bottom axis, then one per band
    struct TBand {
        QCPAxis* Value;  // its left axis, whose label names it
        double Fraction; // of the main plot's height
    };
    QList<TBand> FBands;
    // Makes each band's label as small as it must be (to a readable least)
    // to stand within its band in a layout `height` high, in the units of
    // `device`; returns the fonts as they were, for RestoreBandLabels.
    QList<QFont> FitBandLabels(double height, const QPaintDevice& device);
    void RestoreBandLabels(const QList<QFont>& fonts);
    struct TFixedRange {
        QCPAxis* Axis;
        QCPRange Range;
    };
    QList<TFixedRange> FFixed;
    Qt::Orientations FUserZoom = Qt::Horizontal | Qt::Vertical;
    bool FZoomed = false;
    bool FSettingRange = false;
    bool FRedrawWhenShown = false;
    quint64 FRedraws = 0;
    TChartMarks* FMarks = nullptr;
    bool FMarksShown = true;
};
