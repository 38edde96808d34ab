#pragma once

#include <QString>

#include <functional>

class QWidget;

// The program's message boxes: information, warning and error, with one OK
// button or Yes and No. Titled with the application's name.
class TMessageBox {
public:
    enum class TKind { Information, Warning, Error };
    // The button that Enter presses.
    enum class TDefault { Yes, No };

    static void Show(TKind kind, const QString& text, QWidget* parent = nullptr);
    // True only for Yes; No, Escape and closing the box all count as no.
    static bool AskYesNo(TKind kind, const QString& text, QWidget* parent = nullptr,
                         TDefault defaultButton = TDefault::Yes);

    // Replaces the boxes in tests: receives what would be shown and returns
    // the answer (used for Yes/No only).
    static std::function<bool(TKind kind, const QString& text, bool yesNo)> Override;
};

// A message text as a box draws it: the program breaks its lines with LF CR,
// which Qt would draw as two breaks, so each pair becomes one LF.
QString MessageBoxText(const QString& text);
