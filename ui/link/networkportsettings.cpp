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

void SaveNetworkPortAdded(const TNetworkPort& port) {
    QSettings settings = Settings();
    TNetworkPorts::SaveAdded(settings, port);
}

void SaveNetworkPortRemoved(const QString& name) {
    QSettings settings = Settings();
    TNetworkPorts::SaveRemoved(settings, name);
}
