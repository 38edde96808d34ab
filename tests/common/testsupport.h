#pragma once

#include "coresupport.h"

#include <QAccessible>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <type_traits>

// What a label shows, as a screen reader gets it: markup in a label's text
// comes out rendered, not as it stands.
inline QString ShownAs(QWidget* label) {
    QAccessibleInterface* shown = label ? QAccessible::queryAccessibleInterface(label) : nullptr;
    return shown ? shown->text(QAccessible::Name) : QString();
}

// Runs several test classes in one executable; the exit code is non-zero when any failed.
template <typename... Tests> int RunTests(int argc, char** argv) {
    QApplication application(argc, argv);
    int status = 0;
    ((status |= RunTest<Tests>(argc, argv)), ...);
    return status;
}

// Runs `action` on the modal dialog of type T (any modal widget for QWidget)
// as soon as one is shown; the poll timer belongs to `owner` when given.
template <typename T = QWidget>
void OnModal(std::type_identity_t<std::function<void(T*)>> action, QObject* owner = nullptr) {
    auto* poll = new QTimer(owner);
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        if (auto* modal = qobject_cast<T*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            action(modal);
        }
    });
    poll->start(5);
}

// Answers the message boxes shown from now on, one answer each, in order:
// "Ja", "Nej" and "OK" click that button, "Enter" presses the box's default
// button, "Escape" closes the box, and any other answer clicks the button of
// that text. Each box is recorded as its text and, for a question, the
// default button: "... [Ja]", "... [Nej]", or "... [Avbryt]" for a box of
// buttons of its own. A box beyond the answers is closed with Escape and
// recorded all the same.
class MessageBoxAnswers : public QObject {
public:
    explicit MessageBoxAnswers(QStringList answers) : FAnswers(std::move(answers)) {
        auto* poll = new QTimer(this);
        QObject::connect(poll, &QTimer::timeout, this, [this] { Answer(); });
        poll->start(5);
    }

    QStringList Shown;

    // Every box answered has gone (its own event loop with it).
    bool AllGone() const {
        return std::all_of(FBoxes.begin(), FBoxes.end(),
                           [](const QPointer<QMessageBox>& box) { return box.isNull(); });
    }

private:
    void Answer() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box->property("answered").toBool() || !box->isVisible())
            return;
        box->setProperty("answered", true);
        FBoxes << box;
        QString shown = box->text();
        if (box->button(QMessageBox::Yes)) {
            const bool yes = box->defaultButton() == box->button(QMessageBox::Yes);
            const bool no = box->defaultButton() == box->button(QMessageBox::No);
            shown += yes ? QStringLiteral(" [Ja]") : no ? QStringLiteral(" [Nej]") : QString();
        } else if (box->buttons().size() > 1 && box->defaultButton()) {
            shown += QStringLiteral(" [") + box->defaultButton()->text() + u']';
        }
        Shown << shown;
        const QString answer = FAnswers.isEmpty() ? QString() : FAnswers.takeFirst();
        const QMessageBox::StandardButton standard =
            answer == QLatin1String("Ja")    ? QMessageBox::Yes
            : answer == QLatin1String("Nej") ? QMessageBox::No
            : answer == QLatin1String("OK")  ? QMessageBox::Ok
                                             : QMessageBox::NoButton;
        // A box without the button answered is closed with Escape.
        QAbstractButton* button =
            standard != QMessageBox::NoButton ? box->button(standard) : ButtonOfText(*box, answer);
        if (answer == QLatin1String("Enter"))
            QTest::keyClick(box, Qt::Key_Return);
        else if (button)
            button->click();
        else
            QTest::keyClick(box, Qt::Key_Escape);
    }

    static QAbstractButton* ButtonOfText(const QMessageBox& box, const QString& text) {
        for (QAbstractButton* button : box.buttons())
            if (button->text() == text)
                return button;
        return nullptr;
    }

    QStringList FAnswers;
    QList<QPointer<QMessageBox>> FBoxes;
};
