#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

namespace Ui {
class TServiceReportDialog;
}

// For whom and by whom a service report is made, printed in its head.
struct TReportVisit {
    QString Customer;
    QString Site;
    QString Technician;
};

// "Servicerapport…" asks first, in a small dialog, for the customer, the
// site and the technician. The technician's name is kept in the settings and
// offered at the next run; the customer and the site belong to one visit and
// are offered again only within the run. "Skapa rapport…" goes on to choose
// the file; "Avbryt" and Escape make no report.
class TServiceReportDialog : public QDialog {
    Q_OBJECT

public:
    using TDone = std::function<void(const TReportVisit& visit)>;

    explicit TServiceReportDialog(const TReportVisit& given, QWidget* parent = nullptr);
    ~TServiceReportDialog() override;

    TReportVisit Visit() const;

    // Shows the dialog window-modal over `parent`, offering `given` (and the
    // technician remembered where `given` has none), and returns at once;
    // `done` runs with what the user confirmed, after the technician was
    // remembered. Tests replace the dialog (Override: no dialog, `done` run
    // at once with the visit as the override left it when it answers true).
    static void Open(const TReportVisit& given, QWidget* parent, TDone done);
    static std::function<bool(TReportVisit& visit)> Override;

    // The technician's name kept in the settings (~/.config/glodrik/).
    static QString RememberedTechnician();
    static void RememberTechnician(const QString& name);

private:
    std::unique_ptr<Ui::TServiceReportDialog> FUi;
};
