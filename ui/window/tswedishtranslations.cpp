/*
 * Loads Qt's Swedish catalogue from Qt's translation folder and the program's own from the
 * resources, installs each into the application, and reports the file names of those that fail to
 * load.
 */
#include "tswedishtranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

bool InstallCatalogue(QCoreApplication& application, const QString& name, const QString& folder) {
    auto* translator = new QTranslator(&application);
    // A translator that fails to load is deleted at once, not left as a child of the application.
    if (!translator->load(name, folder)) {
        delete translator;
        return false;
    }
    // The last one installed is asked first.
    QCoreApplication::installTranslator(translator);
    return true;
}

} // namespace

QString TSwedishTranslations::QtCatalogueFolder() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

QStringList TSwedishTranslations::Install(QCoreApplication& application) {
    QStringList missing;
    if (!InstallCatalogue(application, QStringLiteral("qt_sv"), QtCatalogueFolder()))
        missing << QStringLiteral("qt_sv.qm");
    if (!InstallCatalogue(application, QStringLiteral("glodrik_sv"), QStringLiteral(":/i18n")))
        missing << QStringLiteral("glodrik_sv.qm");
    return missing;
}
