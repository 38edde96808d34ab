#include "archivehealth.h"

void TArchiveHealth::Failed(const QString& text, TClock::time_point now) {
    FKnown = true;
    if (text != FError) {
        if (FError.isEmpty())
            FSince = now;
        FError = text;
        FLogged = now;
        FLog(QStringLiteral("archive: ") + text);
        return;
    }
    if (now - FLogged < kRepeat)
        return;
    FLogged = now;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - FSince).count();
    FLog(QStringLiteral("archive: still not written after %1 s: %2").arg(seconds).arg(text));
}

void TArchiveHealth::Written(TClock::time_point) {
    FKnown = true;
    if (FError.isEmpty())
        return;
    FError.clear();
    FLog(QStringLiteral("archive written again"));
}

QString TArchiveHealth::State() const {
    return FError.isEmpty() ? QStringLiteral("ok") : FError;
}

TFigureTopic TArchiveHealth::Topic() {
    return {.Id = QStringLiteral("arkiv"),
            .Name = QStringLiteral("Arkiv"),
            .Unit = {},
            .DeviceClass = {},
            .StateClass = {},
            .EntityCategory = QStringLiteral("diagnostic")};
}
