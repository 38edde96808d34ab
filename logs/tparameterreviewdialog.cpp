/*
 * Shows the result of a parameter review in a table before anything is written. Each key gets a
 * row with the file's text, the value it gives, what the window shows now and the row's state;
 * rows that fall back to a default are highlighted, and a summary counts the changes. Open either
 * shows the dialog and calls the write callback once it is accepted, or, when ConfirmOverride is
 * set, asks that function instead and shows nothing.
 */
#include "tparameterreviewdialog.h"

#include "tmessagebox.h"
#include "tzuio.h"
#include "ui_tparameterreviewdialog.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>

// When this is set, Open creates no window and acts on this function's answer for the rows.
std::function<bool(const QList<TParameterRow>&)> TParameterReviewDialog::ConfirmOverride;

namespace {

// Pale orange with dark text: stands out in light and dark palettes alike.
const QColor kHighlightBase(255, 222, 173);
const QColor kHighlightText(0, 0, 0);

QString NowText(const TZuIO& point) {
    // What the window shows; "..." for a value never read.
    return point.Edit() ? point.Edit()->text() : point.ShownText(point.Value());
}

} // namespace

TParameterReviewDialog::TParameterReviewDialog(const QString& fileName,
                                               const QList<TParameterRow>& rows, QWidget* parent)
    : QDialog(parent), FUi(std::make_unique<Ui::TParameterReviewDialog>()) {
    FUi->setupUi(this);
    FUi->LabelFile->setText(QStringLiteral("Parameterfil: ") + fileName);
    // Write is the default button, so Enter accepts. Both buttons act through the box's accepted
    // and rejected signals by their roles.
    FWrite = FUi->ButtonBox->addButton(QStringLiteral("Skriv till styrningen"),
                                       QDialogButtonBox::AcceptRole);
    FCancel = FUi->ButtonBox->addButton(QStringLiteral("Avbryt"), QDialogButtonBox::RejectRole);
    FWrite->setDefault(true);
    FWrite->setAutoDefault(true);
    connect(FUi->ButtonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(FUi->ButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    QTableWidget& table = *FUi->TableParameters;
    table.setColumnCount(5);
    table.setHorizontalHeaderLabels({QStringLiteral("Parameter"), QStringLiteral("I filen"),
                                     QString::fromUtf8("Ger"), QStringLiteral("Nu"),
                                     QStringLiteral("Status")});
    table.setRowCount(int(rows.size()));
    int changes = 0, defaults = 0;
    for (int r = 0; r < rows.size(); ++r) {
        const TParameterRow& row = rows[r];
        // A key absent from the file shows a dash in both the file column and the result column.
        const QStringList cells{
            QLatin1String(row.Key->Key), row.FileText ? *row.FileText : QStringLiteral("–"),
            row.FileText ? row.Point->ShownText(row.Value) : QStringLiteral("–"),
            NowText(*row.Point), row.StateText()};
        for (int c = 0; c < cells.size(); ++c) {
            // Each item passes to the table with setItem, which then owns it.
            auto* item = new QTableWidgetItem(cells[c]);
            if (row.Highlighted()) {
                item->setBackground(kHighlightBase);
                item->setForeground(kHighlightText);
            }
            table.setItem(r, c, item);
        }
        // This counts changes the way AnyChange does, so a defaulted row whose default differs
        // from the point is counted in the summary as a change.
        changes += row.FileText && (row.Value & 0xFFFF) != row.Point->Value();
        defaults += row.Highlighted();
    }
    table.verticalHeader()->hide();
    // One text line a row, so that all 24 fit on a laptop's screen.
    table.verticalHeader()->setDefaultSectionSize(table.fontMetrics().height() + 6);
    table.resizeColumnsToContents();
    table.horizontalHeader()->setStretchLastSection(true);
    QString summary =
        QString::fromUtf8("%1 av %2 parametrar ändras.").arg(changes).arg(rows.size());
    if (defaults > 0)
        summary +=
            QString::fromUtf8(" %1 får standardvärdet: se de markerade raderna.").arg(defaults);
    FUi->LabelSummary->setText(summary);
    // Wide enough for every column, tall enough for every row where the screen allows.
    int width = table.verticalHeader()->width() + 4;
    for (int c = 0; c < table.columnCount(); ++c)
        width += table.columnWidth(c);
    const int height = table.horizontalHeader()->sizeHint().height() +
                       table.verticalHeader()->defaultSectionSize() * table.rowCount() + 4;
    // The window is made at least 560 pixels wide and at most 700 pixels high, leaving room around
    // the table.
    resize(std::max(width + 40, 560), std::min(height + 120, 700));
}

TParameterReviewDialog::~TParameterReviewDialog() = default;

QTableWidget* TParameterReviewDialog::Table() const {
    return FUi->TableParameters;
}

TParameterReviewDialog* TParameterReviewDialog::Open(const QString& fileName,
                                                     const QList<TParameterRow>& rows,
                                                     QWidget* parent, std::function<void()> write) {
    // With the override set, no dialog is made and nullptr is returned whatever the answer.
    if (ConfirmOverride) {
        if (ConfirmOverride(rows) && write)
            write();
        return nullptr;
    }
    auto* dialog = new TParameterReviewDialog(fileName, rows, parent);
    // The dialog deletes itself when closed, so the returned pointer is valid only until then.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The callback moves into the lambda and runs only on acceptance; rejecting just closes the
    // dialog.
    connect(dialog, &QDialog::accepted, dialog, [write = std::move(write)] {
        if (write)
            write();
    });
    OpenWithoutLoop(dialog);
    return dialog;
}
