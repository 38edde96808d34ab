#pragma once

#include <QDate>
#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class TArchiveDialog;
}

// "Öppna arkiv…": the folder of the bridge's day files and the span of
// dates to show. "OK" is enabled only for a folder that exists and a span
// whose first date is not after its last (the label under the fields says
// what is wrong).
class TArchiveDialog : public QDialog {
    Q_OBJECT

public:
    // Opens on `folder` and the week ending `last`.
    TArchiveDialog(const QString& folder, QDate last, QWidget* parent = nullptr);
    ~TArchiveDialog() override;

    QString Folder() const;
    QDate First() const;
    QDate Last() const;
    void SetSpan(QDate first, QDate last);
    void SetFolder(const QString& folder);
    bool Acceptable() const;
    QString Problem() const;

private:
    void Check();

    std::unique_ptr<Ui::TArchiveDialog> FUi;
};
