#pragma once

#include "tfiledialogs.h"
#include "tformmain.h"
#include "tglodrikapplication.h"
#include "tprocessimage.h"
#include "tzuio.h"
#include "ui_tformmain.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPushButton>

#include <optional>

// Each kind of dialog the window opens while the link may run, opened
// through the window's own command, for the tests, the benchmark and the
// soak: a file dialog, a message box, the About box, the review of a
// parameter file, the print dialog and the error box.
enum class TDialogKind { File, MessageBox, About, Review, Print, ErrorBox };

inline const char* DialogKindName(TDialogKind kind) {
    switch (kind) {
    case TDialogKind::File:
        return "file dialog";
    case TDialogKind::MessageBox:
        return "message box";
    case TDialogKind::About:
        return "About";
    case TDialogKind::Review:
        return "parameter review";
    case TDialogKind::Print:
        return "print dialog";
    case TDialogKind::ErrorBox:
        break;
    }
    return "error box";
}

constexpr TDialogKind kDialogKinds[] = {TDialogKind::File,   TDialogKind::MessageBox,
                                        TDialogKind::About,  TDialogKind::Review,
                                        TDialogKind::Print,  TDialogKind::ErrorBox};

// Opens a dialog of `kind` over the connected window and returns at once.
// The review reads a parameter file it writes into `folder`, one that
// changes "MaxTid". The error box must be asked for from within the event
// loop, as every handler runs: before it runs, the box waits for its OK.
inline void OpenDialogOfKind(TFormMain& form, TDialogKind kind, const QString& folder) {
    Ui::TFormMain& ui = form.Form();
    switch (kind) {
    case TDialogKind::File:
        ui.ButtonSaveTempLoggToFile->click();
        break;
    case TDialogKind::MessageBox:
        // The update command refuses while the link runs, with a message.
        ui.UppdateraStyrprogram1->trigger();
        break;
    case TDialogKind::About:
        ui.Om1->trigger();
        break;
    case TDialogKind::Review: {
        const QString path = folder + QStringLiteral("/andrad.Txt");
        const int maxTid = form.Image().Point(QStringLiteral("EEMaxtid"))->Value();
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("[Parametrar]\r\nMaxTid = " + QByteArray::number((maxTid + 1) % 256) +
                       "\r\n");
        file.close();
        const auto previous = TFileDialog::ExecuteOverride;
        TFileDialog::ExecuteOverride = [path](TFileDialog& dialog) {
            dialog.FileName = path;
            return true;
        };
        ui.LaddaParametrar1->trigger();
        TFileDialog::ExecuteOverride = previous;
        break;
    }
    case TDialogKind::Print:
        ui.ButtonSkrivUtTemp->click();
        break;
    case TDialogKind::ErrorBox:
        TGlodrikApplication::ShowException(QStringLiteral("Prov av felrutan"));
        break;
    }
}

// The dialog standing over the window, if any.
inline QDialog* StandingDialog() {
    return qobject_cast<QDialog*>(QApplication::activeModalWidget());
}
