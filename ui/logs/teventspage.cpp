#include "teventspage.h"

#include "burnerstatistics.h"
#include "teventtablemodel.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

const TEventType kTypes[] = {TEventType::Forbindelse, TEventType::Larm, TEventType::Brannare,
                             TEventType::Skrivning, TEventType::Program};

} // namespace

QStringList BurnerFigureColumns() {
    return {QString(),
            QStringLiteral("Starter"),
            QString::fromUtf8("Tändningar"),
            QStringLiteral("Misslyckade starter"),
            QString::fromUtf8("Slocknade lågor"),
            QString::fromUtf8("Medeltid till låga"),
            QString::fromUtf8("Längsta tid till låga"),
            QString::fromUtf8("Brännartid"),
            QStringLiteral("Skruvtid"),
            QStringLiteral("Pellets (kg)")};
}

namespace {

QStringList FigureTexts(const QString& caption, const TBurnerFigures& figures, double capacity) {
    const QLocale locale;
    const auto seconds = [&locale](double s) {
        return locale.toString(s, 'f', 0) + QStringLiteral(" s");
    };
    const std::optional<double> average = figures.AverageIgnition();
    return {caption,
            QString::number(figures.Starts),
            QString::number(figures.Ignitions),
            QString::number(figures.FailedStarts),
            QString::number(figures.FlamesLost),
            average ? seconds(*average) : QStringLiteral("–"),
            figures.Ignitions > 0 ? seconds(figures.LongestIgnition) : QStringLiteral("–"),
            DurationText(figures.BurnSeconds),
            DurationText(figures.ScrewSeconds),
            capacity > 0 ? locale.toString(figures.PelletsKg(capacity), 'f', 2)
                         : QStringLiteral("–")};
}

} // namespace

QList<QStringList> BurnerFigureRows(const TBurnerStatistics& statistics) {
    const double capacity = statistics.Capacity();
    QList<QStringList> rows{
        FigureTexts(QStringLiteral("Sedan anslutning"), statistics.Total(), capacity)};
    const QList<THourFigures> hours = statistics.Hours();
    for (auto hour = hours.crbegin(); hour != hours.crend(); ++hour)
        rows << FigureTexts(hour->Hour.toString(QStringLiteral("yyyy-MM-dd HH:00")), hour->Figures,
                            capacity);
    return rows;
}

QString DurationText(double seconds) {
    const qint64 whole = qint64(std::floor(std::max(0.0, seconds)));
    return QStringLiteral("%1:%2:%3")
        .arg(whole / 3600)
        .arg(whole / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(whole % 60, 2, 10, QLatin1Char('0'));
}

TEventsPage::TEventsPage(const TEventHistory& history, const TBurnerStatistics& statistics,
                         QWidget* parent)
    : QWidget(parent), FStatistics(statistics), FModel(new TEventTableModel(history, this)),
      FFilter(new QComboBox(this)), FExport(new QPushButton(QStringLiteral("Exportera CSV"), this)),
      FEvents(new QTableView(this)), FFigures(new QTableWidget(this)),
      FCapacity(new QDoubleSpinBox(this)) {
    FFilter->setObjectName(QStringLiteral("ComboEventType"));
    FExport->setObjectName(QStringLiteral("ButtonExportEventsCsv"));
    FEvents->setObjectName(QStringLiteral("TableEvents"));
    FFigures->setObjectName(QStringLiteral("TableFigures"));
    FCapacity->setObjectName(QStringLiteral("SpinCapacity"));

    FFilter->addItem(QStringLiteral("Alla typer"));
    for (TEventType type : kTypes)
        FFilter->addItem(EventTypeName(type), int(type));
    connect(FFilter, &QComboBox::currentIndexChanged, this, [this](int index) {
        FModel->SetFilter(index <= 0 ? std::nullopt
                                     : std::optional(TEventType(FFilter->itemData(index).toInt())));
    });
    connect(FExport, &QPushButton::clicked, this, &TEventsPage::ExportRequested);

    FEvents->setModel(FModel);
    FEvents->setSelectionBehavior(QAbstractItemView::SelectRows);
    FEvents->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FEvents->verticalHeader()->hide();
    FEvents->horizontalHeader()->setSectionResizeMode(TEventTableModel::kTime,
                                                      QHeaderView::ResizeToContents);
    FEvents->horizontalHeader()->setSectionResizeMode(TEventTableModel::kType,
                                                      QHeaderView::ResizeToContents);
    FEvents->horizontalHeader()->setSectionResizeMode(TEventTableModel::kText,
                                                      QHeaderView::Stretch);
    FEvents->horizontalHeader()->setSectionResizeMode(TEventTableModel::kSource,
                                                      QHeaderView::ResizeToContents);
    FEvents->setAccessibleName(QString::fromUtf8("Händelser"));

    const QStringList columns = BurnerFigureColumns();
    FFigures->setColumnCount(int(columns.size()));
    FFigures->setHorizontalHeaderLabels(columns);
    FFigures->verticalHeader()->hide();
    FFigures->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FFigures->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    FFigures->setAccessibleName(QStringLiteral("Brännarens siffror"));

    FCapacity->setRange(0, 1000);
    FCapacity->setDecimals(2);
    FCapacity->setSuffix(QStringLiteral(" kg/h"));
    FCapacity->setSpecialValueText(QStringLiteral("ej angiven"));
    connect(FCapacity, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        emit CapacityChanged(value);
        Refresh();
    });

    auto* top = new QHBoxLayout;
    auto* show = new QLabel(QStringLiteral("&Visa:"), this);
    show->setBuddy(FFilter);
    top->addWidget(show);
    top->addWidget(FFilter);
    top->addStretch(1);
    top->addWidget(FExport);

    auto* figuresRow = new QHBoxLayout;
    auto* figuresCaption =
        new QLabel(QString::fromUtf8("Brännaren, sedan anslutning och per timme"), this);
    figuresRow->addWidget(figuresCaption, 1);
    auto* capacity = new QLabel(QStringLiteral("S&kruvkapacitet:"), this);
    capacity->setBuddy(FCapacity);
    figuresRow->addWidget(capacity);
    figuresRow->addWidget(FCapacity);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(FEvents, 3);
    layout->addLayout(figuresRow);
    layout->addWidget(FFigures, 1);
    Refresh();
}

void TEventsPage::ShowCapacity(double kgPerHour) {
    FCapacity->setValue(kgPerHour);
}

void TEventsPage::Refresh() {
    const double capacity = FStatistics.Capacity();
    QList<QStringList> rows{
        FigureTexts(QStringLiteral("Sedan anslutning"), FStatistics.Total(), capacity)};
    const QList<THourFigures> hours = FStatistics.Hours();
    for (auto hour = hours.crbegin(); hour != hours.crend(); ++hour)
        rows << FigureTexts(hour->Hour.toString(QStringLiteral("yyyy-MM-dd HH:00")), hour->Figures,
                            capacity);
    FFigures->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        for (int c = 0; c < int(rows[r].size()); ++c) {
            QTableWidgetItem* item = FFigures->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                if (c > 0)
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                FFigures->setItem(r, c, item);
            }
            if (item->text() != rows[r][c])
                item->setText(rows[r][c]);
        }
    }
}
