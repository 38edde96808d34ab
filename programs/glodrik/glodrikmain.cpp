#include "glodrikmain.h"

#include "iconondemand.h"
#include "programicon.h"
#include "tformmain.h"
#include "tglodrikapplication.h"
#include "thelpwindow.h"
#include "tswedishtranslations.h"

#include <exception>

std::function<void()> GlodrikBeforeWindow;
std::function<void(QWidget& window)> GlodrikWindowMade;

void GlodrikResources() {
    Q_INIT_RESOURCE(glodrik);
}

int GlodrikMain(int& argc, char** argv) {
    GlodrikResources();
    TGlodrikApplication::ReadTimeZoneOnce();
    // Outside the try: the error box below needs a living application object.
    TGlodrikApplication application(argc, argv);
    try {
        // Qt's own texts in Swedish under every locale; a missing catalogue
        // leaves those texts in English but is no reason not to start.
        for (const QString& missing : TSwedishTranslations::Install(application))
            qWarning("glodrik: %s not found, Qt's own texts stay in English", qPrintable(missing));
        // Painted when a screen first asks for it, not before the window shows.
        TGlodrikApplication::setWindowIcon(IconOnDemand(&ProgramIcon));
        // Lets the desktop match the windows to the installed entry and its icon.
        TGlodrikApplication::setDesktopFileName(QStringLiteral("glodrik"));
        THelpWindow::SetHelpFile(QStringLiteral("GLODRIK.HLP"));
        TGlodrikApplication::SetTitle(QStringLiteral("Glodrik"));
        if (GlodrikBeforeWindow)
            GlodrikBeforeWindow();
        TFormMain FormMain;
        if (GlodrikWindowMade)
            GlodrikWindowMade(FormMain);
        FormMain.showMaximized();
        FormMain.OfferLeftJournals();
        return application.exec();
    } catch (const std::exception& error) {
        // Start-up failed: say why, and tell whoever started the program.
        TGlodrikApplication::ShowExceptionAndWait(QString::fromUtf8(error.what()));
    } catch (...) {
        TGlodrikApplication::ShowExceptionAndWait(QString());
    }
    return 1;
}
