#include "tglodrikapplication.h"

#include "tmessagebox.h"

#include <utility>

#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>

namespace {

// Set while ShowExceptionAndWait shows its box.
bool waitForErrorBox = false;

// The window a box that runs no loop of its own stands over: the main window
// behind the active one, since a dialog that is active now (a file dialog,
// say) may close, and take its children with it, before the box is read.
QWidget* ErrorBoxOwner() {
    QWidget* owner = QApplication::activeWindow();
    while (owner && owner->parentWidget())
        owner = owner->parentWidget()->window();
    if (owner)
        return owner;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(window) && window->isVisible())
            return window;
    return nullptr;
}

} // namespace

std::function<void(const QString&, const QString&)> TGlodrikApplication::ErrorBox =
    [](const QString& title, const QString& text) {
        // Only where asked for (start-up failing, the update command) the box
        // waits for its OK; otherwise it runs no loop of its own, so that the
        // link is not held while the box stands.
        const bool wait = waitForErrorBox;
        QPointer<QMessageBox> box =
            new QMessageBox(QMessageBox::Critical, title, MessageBoxText(text), QMessageBox::Ok,
                            wait ? QApplication::activeWindow() : ErrorBoxOwner());
        box->setTextFormat(Qt::PlainText); // a message may hold a file name: never markup
        if (wait) {
            box->exec();
            delete box;
            return;
        }
        box->setAttribute(Qt::WA_DeleteOnClose);
        OpenWithoutLoop(box);
    };

QString ErrorBoxText(const QString& message) {
    if (message.isEmpty() || message.endsWith(u'.'))
        return message;
    return message + u'.';
}

namespace {

QString applicationTitle = QStringLiteral("Glodrik");

} // namespace

TGlodrikApplication::TGlodrikApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(applicationTitle);
}

void TGlodrikApplication::ReadTimeZoneOnce() {
    const char* const zoneFile = "/etc/localtime";
    if (!qEnvironmentVariableIsSet("TZ") && QFileInfo::exists(QString::fromLatin1(zoneFile)))
        qputenv("TZ", QByteArray(":") + zoneFile);
}

QString TGlodrikApplication::Title() {
    return applicationTitle;
}

void TGlodrikApplication::SetTitle(const QString& title) {
    applicationTitle = title;
    if (qApp)
        QCoreApplication::setApplicationName(title);
}

bool TGlodrikApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowException(error);
    } catch (...) {
        ShowException(QString());
    }
    return false;
}

void TGlodrikApplication::ShowException(const std::exception& error) {
    ShowException(QString::fromUtf8(error.what()));
}

void TGlodrikApplication::ShowExceptionAndWait(const QString& message) {
    const bool previous = std::exchange(waitForErrorBox, true);
    ShowException(message);
    waitForErrorBox = previous;
}

void TGlodrikApplication::ShowException(const QString& message) {
    const auto box = ErrorBox;
    if (box)
        box(Title(), ErrorBoxText(message));
}
