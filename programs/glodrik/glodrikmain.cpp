#include "glodrikmain.h"

#include "iconondemand.h"
#include "programicon.h"
#include "tformmain.h"
#include "tglodrikapplication.h"
#include "thelpwindow.h"
#include "tswedishtranslations.h"

#include "networkports.h"
#include "networkportsettings.h"
#include "tapdcomport.h"

#include <QStringList>

#include <cstdio>
#include <exception>
#include <optional>

std::function<void()> GlodrikBeforeWindow;
std::function<void(QWidget& window)> GlodrikWindowMade;

namespace {

// The value of "--port NAME" or "--port=NAME"; none without the option.
std::optional<QString> PortOption(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == u"--port" && i + 1 < arguments.size())
            return arguments[i + 1];
        if (arguments[i].startsWith(QLatin1StringView("--port=")))
            return arguments[i].mid(7);
    }
    return std::nullopt;
}

} // namespace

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
        LoadNetworkPorts();
        // "--port NAME" preselects the port of the first "Anslut".
        std::optional<int> preselected;
        if (const std::optional<QString> name = PortOption(TGlodrikApplication::arguments())) {
            preselected = PortNumberNamed(*name);
            if (!preselected) {
                std::fprintf(stderr,
                             "glodrik: okänd port %s: ange COM1–COM50, en enhet som en av dem "
                             "står för, en tillagd nätverksports namn eller rfc2217://värd:port\n",
                             qPrintable(*name));
                return 2;
            }
        }
        if (GlodrikBeforeWindow)
            GlodrikBeforeWindow();
        TFormMain FormMain;
        if (preselected)
            FormMain.ComPort1->SetComNumber(quint16(*preselected));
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
