#pragma once

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QCPLayer;
class TChart;
class TReadoutItem;

// The reading of a chart under the mouse: a vertical cursor at the nearest
// sample and, beside it, the sample's time of day (when it has one), its
// index as "Tid (sek)" and the value of every series under its name, in
// the series' colour; then what the chart's marks at that sample say. The
// cursor comes to rest on a shown mark within a few pixels of the mouse. It
// is drawn on a layer of its own above the plot; a mouse move redraws that
// layer only, never the plot.
class TChartReadout : public QObject {
    Q_OBJECT

public:
    explicit TChartReadout(TChart& chart);

    // The time of the sample at an index, if it was taken live.
    std::function<std::optional<QDateTime>(int index)> SampleTime;

    struct TLine {
        QString Text;
        QColor Colour;
    };
    // What the readout shows, top to bottom; empty while it is hidden.
    QList<TLine> Lines() const;
    // The sample the cursor stands at, or -1 while hidden.
    int Index() const { return FIndex; }

    // How near the mouse, in pixels, a mark draws the cursor to itself.
    static constexpr double kMarkReach = 4;

    // The readout at the sample nearest to a point of the chart, or at a
    // mark near it (hidden outside the plot or without samples), as the
    // mouse moving there shows it.
    void ShowAt(const QPointF& position);
    void Hide();

    // How many times the readout's layer was redrawn on its own.
    quint64 LayerRedraws() const { return FLayerRedraws; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetIndex(int index);

    TChart& FChart;
    QCPLayer* FLayer;
    TReadoutItem* FItem;
    int FIndex = -1;
    quint64 FLayerRedraws = 0;
};
