#pragma once

#include <QFileDialog>
#include <QObject>
#include <QPointer>
#include <QPrintDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QPrinter;
class QWidget;

// A file dialog that keeps its settings between uses: the filter in the
// form "Description|*.ext|Description|*.ext", the default extension and the
// file name. Commands may swap the filter for their own and put it back.
// Without a file name the dialog opens in the folder last used during this
// run for the kind of file its filter names first (nothing is kept between
// runs).
class TFileDialog : public QObject {
    Q_OBJECT

public:
    enum class TKind { Open, Save };

    TFileDialog(QObject* Owner, TKind kind);

    TKind Kind() const { return FKind; }
    QString Filter;
    QString DefaultExt;
    QString FileName;
    QString Title;
    // The folder the dialog opens in when it has no file name; Execute sets
    // it from the folder last used for the filter's kind of file.
    QString InitialDir;
    int FilterIndex = 1; // 1-based, as the filter pairs are counted
    // An open dialog returns only files that exist, unless this is cleared.
    bool FileMustExist = true;

    // Shows the dialog in a loop of its own; true with FileName set when the
    // user chose a file. Only for the update command, which runs with the
    // link off: everywhere else a dialog must not hold the link (Open).
    bool Execute(QWidget* parent = nullptr);
    // Shows the dialog window-modal over `parent` and returns at once;
    // `chosen` gets the file (also in FileName) once the user chose one, and
    // `cancelled` runs when the user cancels. While the dialog stands, a
    // second Open only brings it to the front and returns false.
    bool Open(QWidget* parent, std::function<void(const QString& fileName)> chosen,
              std::function<void()> cancelled = {});
    // The dialog standing now, or none.
    QFileDialog* Standing() const { return FStanding; }

    // The filter in Qt's form: "Description (*.ext);;...".
    static QString QtFilter(const QString& filter);
    // The extension of the filter's first pattern: "Log" for "...|*.Log|...".
    static QString FirstExtension(const QString& filter);
    // Forgets the folders used (tests start from none).
    static void ForgetFolders();

    // Replaces the dialog in tests: receives the dialog, sets FileName and
    // returns what the user would have answered.
    static std::function<bool(TFileDialog& dialog)> ExecuteOverride;

private:
    // The dialog set up from the settings; `filters` gets its filters.
    QFileDialog* MakeDialog(QWidget* parent, QStringList& filters) const;
    // Takes the user's choice from the dialog into FileName and FilterIndex.
    bool TakeChoice(QFileDialog& dialog, const QStringList& filters);

    TKind FKind;
    QPointer<QFileDialog> FStanding;
};

// A command's own filter on a shared dialog: set with an empty file name for
// the scope's lifetime, the dialog's filter, default extension and must-exist
// setting restored on every way out. With TExtension::Own the filter's own
// extension is the default one meanwhile (a name typed without one gets it);
// with Keep the dialog's stays.
class TFilterScope {
public:
    enum class TExtension { Keep, Own };

    TFilterScope(TFileDialog& dialog, const QString& filter, bool fileMustExist = true,
                 TExtension extension = TExtension::Keep)
        : FDialog(dialog), FSaved(dialog.Filter), FSavedExt(dialog.DefaultExt),
          FSavedMustExist(dialog.FileMustExist) {
        dialog.FileName.clear();
        dialog.Filter = filter;
        if (extension == TExtension::Own)
            dialog.DefaultExt = TFileDialog::FirstExtension(filter);
        dialog.FileMustExist = fileMustExist;
    }
    ~TFilterScope() {
        FDialog.Filter = FSaved;
        FDialog.DefaultExt = FSavedExt;
        FDialog.FileMustExist = FSavedMustExist;
    }
    TFilterScope(const TFilterScope&) = delete;
    TFilterScope& operator=(const TFilterScope&) = delete;

private:
    TFileDialog& FDialog;
    QString FSaved;
    QString FSavedExt;
    bool FSavedMustExist;
};

// The print dialog: asks for a printer with the platform's defaults.
class TPrintDialog : public QObject {
    Q_OBJECT

public:
    explicit TPrintDialog(QObject* Owner) : QObject(Owner) {}

    // Shows the dialog window-modal over `parent` and returns at once;
    // `print` gets the printer once the user chose to print, nothing runs
    // when the user cancels. A second Open while one stands does nothing.
    bool Open(QWidget* parent, std::function<void(QPrinter& printer)> print);
    QPrintDialog* Standing() const { return FStanding; }

    static std::function<bool(QPrinter& printer)> ExecuteOverride;

private:
    QPointer<QPrintDialog> FStanding;
};
