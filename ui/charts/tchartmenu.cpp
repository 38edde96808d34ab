#include "tchartmenu.h"

#include "tchart.h"

#include <QMenu>

TChartMenu::TChartMenu(TChart& chart) : QObject(&chart), FChart(chart), FMenu(new QMenu(&chart)) {
    FMenu->setObjectName(QStringLiteral("ChartMenu"));
    FFit = FMenu->addAction(QString::fromUtf8("Anpassa skalan efter data"));
    FReset = FMenu->addAction(QString::fromUtf8("Återställ vy"));
    FSave = FMenu->addAction(QString::fromUtf8("Spara som bild…"));
    FMenu->addSeparator();
    FShowEvents = FMenu->addAction(QString::fromUtf8("Visa händelser"));
    FShowEvents->setCheckable(true);
    FShowEvents->setChecked(chart.MarksShown());
    connect(FShowEvents, &QAction::toggled, this, [this](bool on) { FChart.SetMarksShown(on); });
    connect(FFit, &QAction::triggered, this, [this] { FChart.FitValueAxes(); });
    connect(FReset, &QAction::triggered, this, [this] { FChart.UndoZoom(); });
    connect(FSave, &QAction::triggered, this, [this] {
        if (SaveImage)
            SaveImage(FChart);
    });
    chart.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&chart, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& position) { FMenu->popup(FChart.mapToGlobal(position)); });
}
