#include "networkportsettings.h"

#include "networkports.h"

#include <QSettings>

namespace {

QSettings Settings() {
    return QSettings(QStringLiteral("glodrik"), QStringLiteral("glodrik"));
}

} // namespace

void LoadNetworkPorts() {
    QSettings settings = Settings();
    TNetworkPorts::Instance().Load(settings);
}

void SaveNetworkPorts() {
    QSettings settings = Settings();
    TNetworkPorts::Instance().Save(settings);
}
