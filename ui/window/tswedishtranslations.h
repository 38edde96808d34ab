#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

// Glodrik speaks Swedish under every locale: Qt's own texts (message box
// buttons, file and print dialogs, the edit boxes' context menus) are
// loaded in Swedish at start-up, whatever the user's language. Numbers and
// dates still follow the regional settings; only the texts are fixed.
//
// Two catalogues are installed: Debian's qt_sv.qm from Qt's translation
// folder, and the program's own glodrik_sv.qm (compiled into the program
// from app/translations/glodrik_sv.ts) for the standard texts Debian's file
// lacks or gets wrong. The program's own is consulted first.
class TSwedishTranslations {
public:
    // Installs both catalogues into `application` (which owns them). Returns
    // the catalogues that could not be loaded, empty when both were.
    static QStringList Install(QCoreApplication& application);

    // Where Debian's catalogue is looked for.
    static QString QtCatalogueFolder();
};
