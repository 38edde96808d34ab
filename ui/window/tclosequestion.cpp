#include "tclosequestion.h"

#include "tlogcommands.h"
#include "tmessagebox.h"

#include <QTimer>

#include <utility>

namespace {

enum Answer { Save, Discard, Cancel };

} // namespace

TCloseQuestion::TCloseQuestion(QList<TLog> logs, QWidget* window, std::function<void()> close)
    : QObject(window), FLogs(std::move(logs)), FWindow(window), FClose(std::move(close)) {}

QStringList TCloseQuestion::UnsavedNames() const {
    QStringList names;
    for (const TLog& log : FLogs)
        if (log.Commands->Unsaved())
            names << log.Name;
    return names;
}

QString TCloseQuestion::Text(const QStringList& names) {
    if (names.size() == 1)
        return QString::fromUtf8("Loggen %1 är inte sparad.").arg(names.first());
    const QString all = names.mid(0, names.size() - 1).join(QStringLiteral(", ")) +
                        QStringLiteral(" och ") + names.last();
    return QString::fromUtf8("Loggarna %1 är inte sparade.").arg(all);
}

QString TCloseQuestion::SaveTitle(const QString& name) {
    return QStringLiteral("Spara loggen ") + name;
}

bool TCloseQuestion::MayClose() {
    if (std::exchange(FDecided, false))
        return true;
    if (FSaving)
        return false; // the saves under way close the window when they are done
    const QStringList names = UnsavedNames();
    if (names.isEmpty())
        return true;
    if (FQuestion && FQuestion->isVisible()) {
        FQuestion->raise();
        FQuestion->activateWindow();
        return false;
    }
    FQuestion = TMessageBox::Choose(
        TMessageBox::TKind::Warning, Text(names), FWindow,
        {QString::fromUtf8("Spara…"), QStringLiteral("Avsluta utan att spara"),
         QStringLiteral("Avbryt")},
        Cancel, Discard, IfAlive(this, [this](int chosen) { Answered(chosen); }));
    return false;
}

void TCloseQuestion::Answered(int chosen) {
    if (chosen == Discard) {
        CloseNow();
    } else if (chosen == Save) {
        FSaving = true;
        SaveFrom(0);
    }
}

void TCloseQuestion::SaveFrom(qsizetype from) {
    while (from < FLogs.size() && !FLogs[from].Commands->Unsaved())
        ++from;
    if (from == FLogs.size()) {
        FSaving = false;
        CloseNow();
        return;
    }
    const auto next = [this, from](bool saved) {
        // Goes on once the save's own dialogs and job are over.
        QTimer::singleShot(0, this, [this, from, saved] {
            if (saved)
                SaveFrom(from + 1);
            else
                FSaving = false; // the window stays, the logs record on
        });
    };
    FLogs[from].Commands->Save(IfAlive(this, next), SaveTitle(FLogs[from].Name));
}

void TCloseQuestion::CloseNow() {
    FDecided = true;
    if (FClose)
        FClose();
    FDecided = false; // a close that did not happen asks again next time
}
