/*
 * Shows the rows of a parameter review in a table, lets the user tick which changing rows to
 * write, and hands the chosen rows to a callback once the dialog is accepted. FRows is the
 * dialog's own copy of the rows; each row's Write flag and its tick box are kept in step by
 * TickChanged for the user's clicks and by TickAll for the two choice buttons. Each change
 * refreshes the summary line, which also enables the write button only while at least one changing
 * row is ticked. Open either asks a test override, with no window, or opens a self-deleting dialog
 * through OpenWithoutLoop.
 */
#include "tparameterreviewdialog.h"

#include "tmessagebox.h"
#include "tzuio.h"
#include "ui_tparameterreviewdialog.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

// When set, Open calls this instead of showing a window; it may change the Write choices of the
// rows it is given.
std::function<bool(QList<TParameterRow>&)> TParameterReviewDialog::ConfirmOverride;

namespace {

// Pale orange with dark text: stands out in light and dark palettes alike.
const QColor kHighlightBase(255, 222, 173);
// Text colour is fixed too, so a highlighted row stays readable when the palette's text colour is
// light.
const QColor kHighlightText(0, 0, 0);

enum Column { Tick, Key, InFile, Gives, Now, State, Columns };

// Prefers the text in the point's edit box when it has one, otherwise formats the stored value as
// it would be shown.
QString NowText(const TZuIO& point) {
    // What the window shows; "..." for a value never read.
    return point.Edit() ? point.Edit()->Text() : point.ShownText(point.Value());
}

} // namespace

TParameterReviewDialog::TParameterReviewDialog(const QString& fileName,
                                               const QList<TParameterRow>& rows, QWidget* parent)
    : QDialog(parent), FUi(std::make_unique<Ui::TParameterReviewDialog>()), FRows(rows) {
    FUi->setupUi(this);
    FUi->LabelFile->setText(QStringLiteral("Parameterfil: ") + fileName);
    // Set apart on the left, where a button box keeps the buttons that
    // change the dialog's own choices rather than close it.
    FChooseAll =
        FUi->ButtonBox->addButton(QStringLiteral("Markera alla"), QDialogButtonBox::ResetRole);
    FChooseNone =
        FUi->ButtonBox->addButton(QStringLiteral("Avmarkera alla"), QDialogButtonBox::ResetRole);
    // With AcceptRole, a click emits the box's accepted signal, which the connection below turns
    // into accept.
    FWrite = FUi->ButtonBox->addButton(QStringLiteral("Skriv till styrningen"),
                                       QDialogButtonBox::AcceptRole);
    FCancel = FUi->ButtonBox->addButton(QStringLiteral("Avbryt"), QDialogButtonBox::RejectRole);
    // As the default button it is pressed by Enter anywhere in the dialog.
    FWrite->setDefault(true);
    FWrite->setAutoDefault(true);
    connect(FUi->ButtonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(FUi->ButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(FChooseAll, &QPushButton::clicked, this, [this] { TickAll(true); });
    connect(FChooseNone, &QPushButton::clicked, this, [this] { TickAll(false); });

    // The table is filled before itemChanged is connected, so creating items and setting their
    // check states never runs TickChanged.
    FillTable();
    // ShowSummary also enables or disables FWrite, so it runs only after the buttons exist.
    ShowSummary();
    connect(FUi->TableParameters, &QTableWidget::itemChanged, this,
            &TParameterReviewDialog::TickChanged);

    // Wide enough for every column, tall enough for every row where the screen allows.
    const QTableWidget& table = *FUi->TableParameters;
    // Summing columnWidth relies on FillTable having sized the columns to their contents.
    int width = table.verticalHeader()->width() + 4;
    for (int c = 0; c < table.columnCount(); ++c)
        width += table.columnWidth(c);
    const int height = table.horizontalHeader()->sizeHint().height() +
                       table.verticalHeader()->defaultSectionSize() * table.rowCount() + 4;
    // At least 560 wide, at most 700 high, beyond which the table scrolls. Example: header and
    // columns adding up to 704 give a width of 744; a header of 25 and 24 rows of 20 give 509, so
    // the dialog is 629 high.
    resize(std::max(width + 40, 560), std::min(height + 120, 700));
}

TParameterReviewDialog::~TParameterReviewDialog() = default;

void TParameterReviewDialog::FillTable() {
    QTableWidget& table = *FUi->TableParameters;
    table.setColumnCount(Columns);
    table.setHorizontalHeaderLabels({QStringLiteral("Skriv"), QStringLiteral("Parameter"),
                                     QStringLiteral("I filen"), QString::fromUtf8("Ger"),
                                     QStringLiteral("Nu"), QStringLiteral("Status")});
    table.setRowCount(int(FRows.size()));
    for (int r = 0; r < FRows.size(); ++r) {
        const TParameterRow& row = FRows[r];
        // Starts with an empty string per column, so the tick column's cell has no text, only its
        // box.
        QStringList cells(Columns);
        cells[Key] = QLatin1String(row.Key->Key);
        // A key missing from the file shows a dash in both file columns.
        cells[InFile] = row.FileText ? *row.FileText : QStringLiteral("–");
        cells[Gives] = row.FileText ? row.GivesText() : QStringLiteral("–");
        cells[Now] = NowText(*row.Point);
        cells[State] = row.StateText();
        for (int c = 0; c < Columns; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // The highlight goes on every cell of the row, the tick cell included.
            if (row.Highlighted()) {
                item->setBackground(kHighlightBase);
                item->setForeground(kHighlightText);
            }
            if (c == Tick) {
                // Only a row that changes can be written; the others have no box.
                item->setFlags(row.Changes() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable |
                                                   Qt::ItemIsUserCheckable
                                             : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                // The check state is set only on changing rows; setting it on the others would
                // draw a box there even without the checkable flag.
                if (row.Changes())
                    item->setCheckState(row.Write ? Qt::Checked : Qt::Unchecked);
            }
            table.setItem(r, c, item);
        }
    }
    table.verticalHeader()->hide();
    // One text line a row, so that all 24 fit on a laptop's screen.
    table.verticalHeader()->setDefaultSectionSize(table.fontMetrics().height() + 6);
    // Columns are sized here, before the constructor sums their widths to size the dialog.
    table.resizeColumnsToContents();
    table.horizontalHeader()->setStretchLastSection(true);
    // Space ticks the current row's box: the keyboard starts in the tick column.
    table.setCurrentCell(0, Tick);
}

void TParameterReviewDialog::TickAll(bool write) {
    // ChooseAll decides each row's choice in FRows; the boxes are then copied from FRows rather
    // than set to `write`, so the table shows exactly what ChooseAll left.
    ChooseAll(FRows, write);
    QTableWidget& table = *FUi->TableParameters;
    // Without the blocker each box would fire itemChanged and run TickChanged once per row; the
    // summary is refreshed once after the loop instead.
    const QSignalBlocker quiet(table);
    for (int r = 0; r < FRows.size(); ++r)
        if (FRows[r].Changes())
            table.item(r, Tick)->setCheckState(FRows[r].Write ? Qt::Checked : Qt::Unchecked);
    ShowSummary();
}

void TParameterReviewDialog::TickChanged(QTableWidgetItem* item) {
    // itemChanged fires for any change to any cell; only a tick-column item of a changing row
    // carries a choice.
    if (!item || item->column() != Tick || !FRows[item->row()].Changes())
        return;
    FRows[item->row()].Write = item->checkState() == Qt::Checked;
    ShowSummary();
}

void TParameterReviewDialog::ShowSummary() {
    const auto count = [this](auto test) {
        return std::count_if(FRows.begin(), FRows.end(), test);
    };
    const auto changes = count([](const TParameterRow& row) { return row.Changes(); });
    // Write counts only on a changing row, so a Write flag left on an unchanged row never enables
    // the write button.
    const auto chosen = count([](const TParameterRow& row) { return row.Changes() && row.Write; });
    const auto defaults = count([](const TParameterRow& row) {
        return row.State == TParameterRow::TState::EmptyDefault ||
               row.State == TParameterRow::TState::UnreadableDefault;
    });
    const auto unfit = count([](const TParameterRow& row) { return !row.Fits; });
    // Example: 24 rows of which 3 change and 2 are ticked read "3 av 24 parametrar ändras, 2 av
    // dem skrivs."
    QString summary = QString::fromUtf8("%1 av %2 parametrar ändras, %3 av dem skrivs.")
                          .arg(changes)
                          .arg(FRows.size())
                          .arg(chosen);
    if (defaults > 0)
        summary +=
            QString::fromUtf8(" %1 får standardvärdet: se de markerade raderna.").arg(defaults);
    if (unfit > 0)
        summary +=
            QString::fromUtf8(" %1 ryms inte i sin punkt: se de markerade raderna.").arg(unfit);
    FUi->LabelSummary->setText(summary);
    FWrite->setEnabled(chosen > 0);
}

QTableWidget* TParameterReviewDialog::Table() const {
    return FUi->TableParameters;
}

TParameterReviewDialog* TParameterReviewDialog::Open(const QString& fileName,
                                                     const QList<TParameterRow>& rows,
                                                     QWidget* parent, TWrite write) {
    if (ConfirmOverride) {
        // The override works on a copy, so the caller's rows are never changed; nullptr is
        // returned because there is no window to wait for.
        QList<TParameterRow> chosen = rows;
        if (ConfirmOverride(chosen) && write)
            write(chosen);
        return nullptr;
    }
    auto* dialog = new TParameterReviewDialog(fileName, rows, parent);
    // The dialog frees itself once closed, so the returned pointer is valid only until then.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog is the connection's context, so the connection goes with it; Rows() is read at
    // acceptance and so carries the user's ticks.
    connect(dialog, &QDialog::accepted, dialog, [dialog, write = std::move(write)] {
        if (write)
            write(dialog->Rows());
    });
    OpenWithoutLoop(dialog);
    return dialog;
}
