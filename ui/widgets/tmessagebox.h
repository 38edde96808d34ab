#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class QDialog;
class QMessageBox;
class QWidget;

// The program's message boxes: information, warning and error, with one OK
// button or Yes and No. Titled with the application's name.
//
// Show and Ask return at once: the box is window-modal over `parent`
// (application-modal without one) and runs no event loop of its own, so a
// poll step that is waiting for its reply when the box opens finishes, and
// the link goes on while the box stands. What follows the answer runs in the
// continuation. ShowAndWait and AskAndWait run the box's own loop; they are
// for the update command and start-up only, where no link runs.
class TMessageBox {
public:
    enum class TKind { Information, Warning, Error };
    // The button that Enter presses.
    enum class TDefault { Yes, No };

    // `closed` runs once the box is closed. Both return the box standing
    // (none when a test answered it at once).
    static QMessageBox* Show(TKind kind, const QString& text, QWidget* parent = nullptr,
                             std::function<void()> closed = {});
    // `yes` runs only for Yes; No, Escape and closing the box run `no`.
    static QMessageBox* Ask(TKind kind, const QString& text, QWidget* parent,
                            TDefault defaultButton, std::function<void()> yes,
                            std::function<void()> no = {});

    // A question with buttons of its own: the first goes ahead, the last
    // cancels and is what Escape and closing the box choose, those between
    // go another way (the platform places them). `chosen` gets the index of the
    // button chosen. A test's Override answering yes chooses `yesButton`,
    // no the last button.
    static QMessageBox* Choose(TKind kind, const QString& text, QWidget* parent,
                               const QStringList& buttons, int defaultButton, int yesButton,
                               std::function<void(int chosen)> chosen);

    static void ShowAndWait(TKind kind, const QString& text, QWidget* parent = nullptr);
    // True only for Yes; No, Escape and closing the box all count as no.
    static bool AskAndWait(TKind kind, const QString& text, QWidget* parent = nullptr,
                           TDefault defaultButton = TDefault::Yes);

    // Replaces the boxes in tests: receives what would be shown and returns
    // the answer (used for Yes/No only). The continuation then runs at once.
    static std::function<bool(TKind kind, const QString& text, bool yesNo)> Override;
};

// Shows a dialog without an event loop of its own: window-modal over its
// parent through open(), application-modal when it has none. It finishes
// through its signals; one made with WA_DeleteOnClose is deleted once finished.
void OpenWithoutLoop(QDialog* dialog);

// A message text as a box draws it: the program breaks its lines with LF CR,
// which Qt would draw as two breaks, so each pair becomes one LF.
QString MessageBoxText(const QString& text);

// A continuation that does nothing once `object` is gone: a dialog's answer
// may come after the command's owner was destroyed.
template <typename T, typename Body> auto IfAlive(T* object, Body body) {
    return [guard = QPointer<T>(object), body = std::move(body)](auto&&... arguments) mutable {
        if (guard)
            body(std::forward<decltype(arguments)>(arguments)...);
    };
}
