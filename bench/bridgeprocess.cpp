#include "bridgeprocess.h"

#include <QDir>
#include <QFile>

std::unique_ptr<QProcess> StartBridge(const TMosquittoBroker& broker, int com, const QString& name,
                                      const QString& folder, const QString& extra) {
    QDir().mkpath(folder);
    const QString password = folder + QStringLiteral("/password");
    QFile secret(password);
    secret.open(QIODevice::WriteOnly);
    secret.write(broker.Password().toUtf8());
    secret.close();
    secret.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile config(folder + QStringLiteral("/bridge.conf"));
    config.open(QIODevice::WriteOnly);
    config.write(QStringLiteral("[serial]\nport = COM%1\n[mqtt]\nhost = %2\nport = %3\n"
                                "username = %4\npassword_file = %5\nname = %6\n"
                                "[archive]\nfolder = %7/archive\n"
                                "[pellets]\nscrew_kg_per_h = 7.5\nclean_after_kg = 1500\n"
                                "store_max_kg = 2000\nstore_low_kg = 200\n"
                                "[notify]\ncommand = /bin/true\n")
                     .arg(com)
                     .arg(broker.Host())
                     .arg(broker.Port())
                     .arg(broker.User(), password, name, folder)
                     .toUtf8() +
                 extra.toUtf8());
    config.close();
    auto bridge = std::make_unique<QProcess>();
    // The state folder is the archive's: each bridge its own.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("STATE_DIRECTORY"));
    bridge->setProcessEnvironment(environment);
    bridge->start(QStringLiteral(GLODRIK_BRIDGE_PATH),
                  {QStringLiteral("--config"), config.fileName()});
    bridge->waitForStarted();
    return bridge;
}
