#pragma once

#include <QStringList>
#include <QWidget>

class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QTableView;
class QTableWidget;
class TBurnerStatistics;
class TEventHistory;
class TEventTableModel;

// The page "Händelser": the events of the run, newest first, with a filter
// by type and "Exportera CSV"; below them the burner's figures since
// connecting and per clock hour, and the screw's capacity for the pellet
// estimate. Refresh() brings the figures up to date (once a second).
class TEventsPage : public QWidget {
    Q_OBJECT

public:
    TEventsPage(const TEventHistory& history, const TBurnerStatistics& statistics,
                QWidget* parent = nullptr);

    TEventTableModel& Model() const { return *FModel; }
    void Refresh();
    // Shows a capacity read from a log file.
    void ShowCapacity(double kgPerHour);

signals:
    void ExportRequested();
    void CapacityChanged(double kgPerHour);

private:
    const TBurnerStatistics& FStatistics;
    TEventTableModel* FModel;
    QComboBox* FFilter;
    QPushButton* FExport;
    QTableView* FEvents;
    QTableWidget* FFigures;
    QDoubleSpinBox* FCapacity;
};

// The burner's figures as the page shows them: the column titles (the
// first, of the row's name, empty), and a row since connecting, then one per
// clock hour, newest first.
QStringList BurnerFigureColumns();
QList<QStringList> BurnerFigureRows(const TBurnerStatistics& statistics);
// A duration as the page shows it: "h:mm:ss".
QString DurationText(double seconds);
