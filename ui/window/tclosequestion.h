#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;
class TLogCommands;

// Closing the window with unsaved logs. The question names them and offers
// "Spara…" (each unsaved log saved through its usual dialog, then the window
// closes; a save cancelled or failed keeps the window open), "Avsluta utan
// att spara" and "Avbryt", the default. The question stands while the link
// goes on.
class TCloseQuestion : public QObject {
    Q_OBJECT

public:
    struct TLog {
        QString Name; // the page's name: "Temperatur/Matning"
        TLogCommands* Commands;
    };

    // `close` closes the window again once the user's answer lets it.
    TCloseQuestion(QList<TLog> logs, QWidget* window, std::function<void()> close);

    // Whether the window may close now. If not, the question is asked (or
    // the one standing brought to the front) and the window closes later
    // through `close`, as the answer allows.
    bool MayClose();
    // The logs are being saved before the window closes: they take no
    // samples meanwhile, so that what is saved is all there is.
    bool Saving() const { return FSaving; }
    // The question standing, or none.
    QMessageBox* Question() const { return FQuestion; }

    // The question's text for the logs named.
    static QString Text(const QStringList& names);
    // The title of the save dialog of the log named: "Spara loggen <name>".
    static QString SaveTitle(const QString& name);

private:
    QStringList UnsavedNames() const;
    void Answered(int chosen);
    // Saves the next log still unsaved, from `from` on; closes after the last.
    void SaveFrom(qsizetype from);
    void CloseNow();

    QList<TLog> FLogs;
    QWidget* FWindow;
    std::function<void()> FClose;
    QPointer<QMessageBox> FQuestion;
    bool FSaving = false;
    bool FDecided = false; // the answer lets the next close through
};
