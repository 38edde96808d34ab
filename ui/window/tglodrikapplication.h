#pragma once

#include <QApplication>
#include <QString>

#include <exception>
#include <functional>

// The application object. An exception that leaves an event handler is
// shown in the standard error box and the program goes on.
//
// Qt's own code is not exception safe: an exception that unwinds through Qt
// frames (a slot called from a signal inside a widget's event handler) skips
// their clean-up. Handlers that can fail therefore run their body through
// Guarded, which shows the error where it arises; notify() is the last resort
// for whatever still escapes an event handler.
class TGlodrikApplication : public QApplication {
    Q_OBJECT

public:
    TGlodrikApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The system's time zone read once for the whole run, before the
    // application object is made. The program converts to local time many
    // times a second (the events' times, the burner's figures), and with TZ
    // unset the C library looks at /etc/localtime's file again at every
    // conversion; naming the file in TZ reads it once. Daylight saving keeps
    // working (its rules are in the file); a change of the system's zone
    // shows at the next start. TZ set by the user is left as it is.
    static void ReadTimeZoneOnce();

    // The application's title, shown on the task bar and over the error box.
    // (Kept apart from Qt's display name, which Qt would append to every
    // window caption.)
    static QString Title();
    static void SetTitle(const QString& title);

    // Shows the standard error box for an exception: the application's title,
    // an error icon, one OK button, and the message with a full stop. The
    // box runs no loop of its own and the caller goes on at once (a poll
    // step must not be held by it).
    static void ShowException(const std::exception& error);
    static void ShowException(const QString& message);
    // The same box, waiting for its OK in a loop of its own: for a start-up
    // that failed and the update command's download dialog, where no link runs.
    static void ShowExceptionAndWait(const QString& message);

    // Runs `body`; an exception it raises is shown in the error box and goes no further.
    template <typename Body> static bool Guarded(Body&& body) noexcept {
        try {
            body();
            return true;
        } catch (const std::exception& error) {
            ShowException(error);
        } catch (...) {
            ShowException(QString());
        }
        return false;
    }

    // Where the error box goes; tests replace it to see what would be shown.
    static std::function<void(const QString& title, const QString& text)> ErrorBox;
};

// The text of the error box for an exception's message: a full stop is
// appended unless the message already ends in one (or is empty).
QString ErrorBoxText(const QString& message);
