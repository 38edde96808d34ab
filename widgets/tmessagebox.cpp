/*
 * Every TMessageBox goes through Run, which hands the call to Override when it is set. Otherwise
 * Run shows a modal QMessageBox titled with the application name, with its text passed through
 * MessageBoxText, and returns true only when Yes is pressed.
 */
#include "tmessagebox.h"

#include <QCoreApplication>
#include <QMessageBox>

// Empty until assigned, and Run checks it before building any box.
std::function<bool(TMessageBox::TKind, const QString&, bool)> TMessageBox::Override;

namespace {

QMessageBox::Icon IconOf(TMessageBox::TKind kind) {
    // Information, and any kind not listed, falls through to the Information icon.
    switch (kind) {
    case TMessageBox::TKind::Warning:
        return QMessageBox::Warning;
    case TMessageBox::TKind::Error:
        return QMessageBox::Critical;
    case TMessageBox::TKind::Information:
        break;
    }
    return QMessageBox::Information;
}

bool Run(TMessageBox::TKind kind, const QString& text, bool yesNo, QWidget* parent,
         TMessageBox::TDefault defaultButton = TMessageBox::TDefault::Yes) {
    // With Override set, no box appears and parent and defaultButton are ignored.
    if (TMessageBox::Override)
        return TMessageBox::Override(kind, text, yesNo);
    QMessageBox box(IconOf(kind), QCoreApplication::applicationName(), MessageBoxText(text),
                    yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText); // file names are shown as they stand
    if (yesNo)
        box.setDefaultButton(defaultButton == TMessageBox::TDefault::Yes ? QMessageBox::Yes
                                                                         : QMessageBox::No);
    // An OK-only box never returns Yes, so Show always gets false and discards it.
    return box.exec() == QMessageBox::Yes;
}

} // namespace

QString MessageBoxText(const QString& text) {
    QString shown = text;
    // The replacement works on the copy; for example "a\n\rb" becomes "a\nb".
    return shown.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
}

void TMessageBox::Show(TKind kind, const QString& text, QWidget* parent) {
    Run(kind, text, false, parent);
}

bool TMessageBox::AskYesNo(TKind kind, const QString& text, QWidget* parent,
                           TDefault defaultButton) {
    return Run(kind, text, true, parent, defaultButton);
}
