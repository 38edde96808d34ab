// Configuration files of any content for glodrik-bridge. A file is either
// refused with a TBridgeConfigError or gives a configuration that keeps every
// rule: values in their ranges, write bounds ordered and only for parameters
// that may be written, names and prefixes fit for MQTT topics.

#include "bridgeconfig.h"
#include "fuzzsupport.h"
#include "parameterkeys.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

bool IsTopicPrefix(const QString& prefix) {
    return !prefix.isEmpty() && !prefix.startsWith(u'/') && !prefix.endsWith(u'/') &&
           !prefix.startsWith(u'$') && !prefix.contains(QLatin1StringView("//")) &&
           !prefix.contains(u'+') && !prefix.contains(u'#') &&
           std::none_of(prefix.begin(), prefix.end(),
                        [](QChar c) { return c.category() == QChar::Other_Control; });
}

bool IsName(const QString& name) {
    return !name.isEmpty() && std::all_of(name.begin(), name.end(), [](QChar c) {
        return c.unicode() < 0x80 && (c.isLetterOrNumber() || c == u'-' || c == u'_');
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const QByteArrayView text(reinterpret_cast<const char*>(data), qsizetype(size));
    TBridgeConfig config;
    try {
        config = ParseBridgeConfig(text, QStringLiteral("fuzz.conf"));
    } catch (const TBridgeConfigError& error) {
        FUZZ_CHECK(error.Line >= 0);
        FUZZ_CHECK(!error.Message.isEmpty());
        return 0;
    }

    FUZZ_CHECK(config.Serial.Port.startsWith(u'/') || config.Serial.Port.startsWith(u"COM"));
    FUZZ_CHECK(config.Serial.ParameterInterval >= 1 && config.Serial.ParameterInterval <= 86400);
    FUZZ_CHECK(config.Mqtt.Port >= 1 && config.Mqtt.Port <= 65535);
    FUZZ_CHECK(!config.Mqtt.Host.isEmpty());
    FUZZ_CHECK(config.Mqtt.Password.isEmpty()); // only LoadSecrets() reads it
    FUZZ_CHECK(config.Mqtt.PasswordFile.isEmpty() || !config.Mqtt.Username.isEmpty());
    FUZZ_CHECK(IsTopicPrefix(config.Mqtt.TopicPrefix));
    FUZZ_CHECK(IsTopicPrefix(config.Mqtt.DiscoveryPrefix));
    FUZZ_CHECK(IsName(config.Mqtt.Name));
    FUZZ_CHECK(config.Archive.Folder.startsWith(u'/'));
    FUZZ_CHECK(config.Archive.KeepDays >= 1);
    FUZZ_CHECK(config.Write.MaxPerHour >= 1 && config.Write.MaxPerHour <= 3600);

    for (const TWriteBound& bound : config.Write.Bounds) {
        FUZZ_CHECK(std::isfinite(bound.Min) && std::isfinite(bound.Max));
        FUZZ_CHECK(bound.Min <= bound.Max);
        const ParameterKey* parameter = nullptr;
        for (const ParameterKey& key : ParameterKeys())
            if (bound.Key == QLatin1StringView(key.Key))
                parameter = &key;
        FUZZ_CHECK(parameter && !parameter->Counter);
        // Each parameter once: the lookup finds this very bound.
        FUZZ_CHECK(config.WriteBound(bound.Key.toLower()) == &bound);
        FUZZ_CHECK(config.Line(u"write", bound.Key) > 0);
    }
    return 0;
}
