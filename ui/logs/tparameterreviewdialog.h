#pragma once

#include "parameterreview.h"

#include <QDialog>

#include <functional>
#include <memory>

class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace Ui {
class TParameterReviewDialog;
}

// "Ladda parametrar": what a parameter file would do, one row per key (the
// key, the text in the file, the value it gives as the box will show it, the
// value the window holds now, and what happens), before any point changes.
// Each row that changes has a tick box in front of its key; only the ticked
// rows are written. "Skriv till styrningen" accepts; "Avbryt" and Escape
// change nothing.
class TParameterReviewDialog : public QDialog {
    Q_OBJECT

public:
    using TWrite = std::function<void(const QList<TParameterRow>& rows)>;

    TParameterReviewDialog(const QString& fileName, const QList<TParameterRow>& rows,
                           QWidget* parent = nullptr);
    ~TParameterReviewDialog() override;

    QPushButton* WriteButton() const { return FWrite; }
    QPushButton* CancelButton() const { return FCancel; }
    QPushButton* ChooseAllButton() const { return FChooseAll; }
    QPushButton* ChooseNoneButton() const { return FChooseNone; }
    QTableWidget* Table() const;
    // The rows with the user's choice of those to write.
    const QList<TParameterRow>& Rows() const { return FRows; }

    // Shows the dialog window-modal over `parent` and returns it at once;
    // `write` runs with the chosen rows once the user chose to write,
    // nothing when the user cancels. Tests replace the dialog
    // (ConfirmOverride: no dialog, none returned, `write` run at once with
    // the rows as the override left them when it answers true).
    static TParameterReviewDialog* Open(const QString& fileName, const QList<TParameterRow>& rows,
                                        QWidget* parent, TWrite write);
    static std::function<bool(QList<TParameterRow>& rows)> ConfirmOverride;

private:
    void FillTable();
    void TickAll(bool write);
    void TickChanged(QTableWidgetItem* item);
    void ShowSummary();

    std::unique_ptr<Ui::TParameterReviewDialog> FUi;
    QList<TParameterRow> FRows;
    QPushButton* FWrite = nullptr;
    QPushButton* FCancel = nullptr;
    QPushButton* FChooseAll = nullptr;
    QPushButton* FChooseNone = nullptr;
};
