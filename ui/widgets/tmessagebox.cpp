#include "tmessagebox.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPixmapCache>
#include <QPushButton>

std::function<bool(TMessageBox::TKind, const QString&, bool)> TMessageBox::Override;

namespace {

QMessageBox::Icon IconOf(TMessageBox::TKind kind) {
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

// A box of the program's: its title, the kind's icon, the text as it stands.
QMessageBox* NewBox(TMessageBox::TKind kind, const QString& text,
                    QMessageBox::StandardButtons buttons, QWidget* parent) {
    auto* box = new QMessageBox(IconOf(kind), QCoreApplication::applicationName(),
                                MessageBoxText(text), buttons, parent);
    box->setTextFormat(Qt::PlainText); // file names are shown as they stand
    return box;
}

QMessageBox* MakeBox(TMessageBox::TKind kind, const QString& text, bool yesNo, QWidget* parent,
                     TMessageBox::TDefault defaultButton) {
    auto* box =
        NewBox(kind, text, yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, parent);
    if (yesNo)
        box->setDefaultButton(defaultButton == TMessageBox::TDefault::Yes ? QMessageBox::Yes
                                                                          : QMessageBox::No);
    return box;
}

// Opens the box without a loop of its own; `answered` gets whether Yes was
// pressed once the box has closed.
QMessageBox* OpenBox(QMessageBox* box, std::function<void(bool yes)> answered) {
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QDialog::finished, box, [box, answered = std::move(answered)] {
        const bool yes = box->clickedButton() != nullptr &&
                         box->clickedButton() == box->button(QMessageBox::Yes);
        if (answered)
            answered(yes);
    });
    OpenWithoutLoop(box);
    return box;
}

} // namespace

void OpenWithoutLoop(QDialog* dialog) {
    // A dialog closed while it was already closing (a reject inside its own
    // close, as a handler running in a wait can do) is only hidden, and
    // WA_DeleteOnClose alone would leave it behind: it goes once finished.
    if (dialog->testAttribute(Qt::WA_DeleteOnClose))
        QObject::connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    // Qt keeps the pixmaps of a dialog's icons in its pixmap cache under
    // those icons' own keys, which no later dialog asks for: each dialog
    // opened would leave its icons there, up to the cache's 10 MiB. Once the
    // dialog is gone the cache starts again; the window's own pixmaps are
    // made anew at their next paint.
    QObject::connect(dialog, &QObject::destroyed, [] { QPixmapCache::clear(); });
    if (dialog->parentWidget()) {
        dialog->open();
        return;
    }
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
}

QString MessageBoxText(const QString& text) {
    QString shown = text;
    return shown.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
}

QMessageBox* TMessageBox::Show(TKind kind, const QString& text, QWidget* parent,
                               std::function<void()> closed) {
    if (Override) {
        Override(kind, text, false);
        if (closed)
            closed();
        return nullptr;
    }
    return OpenBox(MakeBox(kind, text, false, parent, TDefault::Yes),
                   [closed = std::move(closed)](bool) {
                       if (closed)
                           closed();
                   });
}

QMessageBox* TMessageBox::Ask(TKind kind, const QString& text, QWidget* parent,
                              TDefault defaultButton, std::function<void()> yes,
                              std::function<void()> no) {
    const auto answer = [yes = std::move(yes), no = std::move(no)](bool confirmed) {
        const std::function<void()>& then = confirmed ? yes : no;
        if (then)
            then();
    };
    if (Override) {
        answer(Override(kind, text, true));
        return nullptr;
    }
    return OpenBox(MakeBox(kind, text, true, parent, defaultButton), answer);
}

QMessageBox* TMessageBox::Choose(TKind kind, const QString& text, QWidget* parent,
                                 const QStringList& buttons, int defaultButton, int yesButton,
                                 std::function<void(int chosen)> chosen) {
    const int escape = int(buttons.size()) - 1;
    if (Override) {
        const int answer = Override(kind, text, true) ? yesButton : escape;
        if (chosen)
            chosen(answer);
        return nullptr;
    }
    QMessageBox* box = NewBox(kind, text, QMessageBox::NoButton, parent);
    QList<QPushButton*> pushButtons;
    // Placed as the platform places a dialog's buttons: the first goes
    // ahead, the last cancels, those between go another way.
    for (int k = 0; k < buttons.size(); ++k)
        pushButtons << box->addButton(buttons[k], k == escape ? QMessageBox::RejectRole
                                                  : k == 0    ? QMessageBox::AcceptRole
                                                              : QMessageBox::DestructiveRole);
    box->setDefaultButton(pushButtons.value(defaultButton));
    box->setEscapeButton(pushButtons.value(escape));
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(
        box, &QDialog::finished, box, [box, pushButtons, escape, chosen = std::move(chosen)] {
            const auto k = pushButtons.indexOf(qobject_cast<QPushButton*>(box->clickedButton()));
            if (chosen)
                chosen(k < 0 ? escape : int(k));
        });
    OpenWithoutLoop(box);
    return box;
}

void TMessageBox::ShowAndWait(TKind kind, const QString& text, QWidget* parent) {
    if (Override) {
        Override(kind, text, false);
        return;
    }
    // The box goes with its parent if that is destroyed during the loop.
    QPointer<QMessageBox> box = MakeBox(kind, text, false, parent, TDefault::Yes);
    box->exec();
    delete box;
}

bool TMessageBox::AskAndWait(TKind kind, const QString& text, QWidget* parent,
                             TDefault defaultButton) {
    if (Override)
        return Override(kind, text, true);
    QPointer<QMessageBox> box = MakeBox(kind, text, true, parent, defaultButton);
    const bool yes = box->exec() == QMessageBox::Yes;
    delete box;
    return yes;
}
