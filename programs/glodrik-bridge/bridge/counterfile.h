#pragma once

#include "ownercounters.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The owner's counts as a small JSON file in the service's state folder,
// written whole or not at all: a crash leaves the last file written.
namespace CounterFile {

QByteArray ToJson(const TOwnerCounts& counts);
// Throws std::runtime_error naming what is wrong (not JSON, a count
// missing, negative or not a number, a date that is none).
TOwnerCounts FromJson(const QByteArray& json);

// The counts in `path`; none when there is no file yet. Throws
// std::runtime_error when the file cannot be read or is not such a file.
std::optional<TOwnerCounts> Load(const QString& path);
// Throws std::runtime_error when the file cannot be written.
void Save(const QString& path, const TOwnerCounts& counts);

} // namespace CounterFile
