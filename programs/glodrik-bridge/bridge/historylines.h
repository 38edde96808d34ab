#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <array>

// The burner's samples in the InfluxDB line protocol, which VictoriaMetrics
// and InfluxDB both take: one line a second, the measurement "glodrik", the
// burner's name as the tag "burner", the series of both logs as fields and
// the time in nanoseconds since 1970 (whole milliseconds). VictoriaMetrics
// names each series "glodrik_<field>", as glodrik_temp{burner="panna"}.
QByteArray HistoryLine(const QString& burner, const QDateTime& time,
                       const std::array<double, 4>& temperature,
                       const std::array<double, 6>& sequence);

// The fields, in the order of the two logs' series: temp, matning,
// integrator, fotocell_intens, then termostat, skruv, fotocell, rotor,
// spjall, flakt.
const std::array<const char*, 10>& HistoryFields();
