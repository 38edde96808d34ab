#pragma once

#include "mosquittobroker.h"

#include <QProcess>
#include <QString>

#include <memory>

// glodrik-bridge as its own process for a benchmark: on COMn, publishing to
// `broker` as `name`, its configuration, password file and archive in
// `folder`, with all that the owner may turn on ([pellets], [notify]) and
// the sections in `extra` after them.
std::unique_ptr<QProcess> StartBridge(const TMosquittoBroker& broker, int com, const QString& name,
                                      const QString& folder, const QString& extra = {});
