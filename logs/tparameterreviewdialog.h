#pragma once

#include "parameterreview.h"

#include <QDialog>

#include <functional>
#include <memory>

class QPushButton;
class QTableWidget;

namespace Ui {
class TParameterReviewDialog;
}

// "Ladda parametrar": what a parameter file would do, one row per key (the
// key, the text in the file, the value it gives as the box would show it,
// the value the window holds now, and what happens), before any point
// changes. "Skriv till styrningen" accepts; "Avbryt" and Escape change nothing.
class TParameterReviewDialog : public QDialog {
    Q_OBJECT

public:
    TParameterReviewDialog(const QString& fileName, const QList<TParameterRow>& rows,
                           QWidget* parent = nullptr);
    ~TParameterReviewDialog() override;

    QPushButton* WriteButton() const { return FWrite; }
    QPushButton* CancelButton() const { return FCancel; }
    QTableWidget* Table() const;

    // Shows the dialog window-modal over `parent` and returns it at once;
    // `write` runs once the user chose to write, nothing when the user
    // cancels. Tests replace the dialog (ConfirmOverride: no dialog, none
    // returned, `write` run at once when it answers true).
    static TParameterReviewDialog* Open(const QString& fileName, const QList<TParameterRow>& rows,
                                        QWidget* parent, std::function<void()> write);
    static std::function<bool(const QList<TParameterRow>& rows)> ConfirmOverride;

private:
    std::unique_ptr<Ui::TParameterReviewDialog> FUi;
    QPushButton* FWrite = nullptr;
    QPushButton* FCancel = nullptr;
};
