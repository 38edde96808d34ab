#pragma once

#include <QObject>

#include <functional>

class QAction;
class QMenu;
class TChart;

// The chart's context menu: "Anpassa skalan efter data" fits the value
// axes to the data in view, "Återställ vy" drops every zoom and scroll
// (UndoZoom), "Spara som bild…" hands the chart to SaveImage, "Visa
// händelser" (checked at first) shows or hides the chart's marks.
class TChartMenu : public QObject {
    Q_OBJECT

public:
    explicit TChartMenu(TChart& chart);

    // Asks where and saves the chart; set by the window, which has the dialogs.
    std::function<void(TChart& chart)> SaveImage;

    QMenu& Menu() const { return *FMenu; }
    QAction* FitAction() const { return FFit; }
    QAction* ResetAction() const { return FReset; }
    QAction* SaveImageAction() const { return FSave; }
    QAction* ShowEventsAction() const { return FShowEvents; }

private:
    TChart& FChart;
    QMenu* FMenu;
    QAction* FFit;
    QAction* FReset;
    QAction* FSave;
    QAction* FShowEvents;
};
