/*
 * Keeps the run's network ports in one registry that numbers them from 101 upward, loads and saves
 * them under the settings' NetworkPorts array, and turns a user's port name into a number.
 * PortNumberNamed tries COM names, device paths, rfc2217 URLs and registered names, in that order,
 * and an accepted URL is added to the registry. SaveAdded and SaveRemoved work on a fresh copy
 * read from the settings, so the process-wide registry is not touched by them.
 */
#include "networkports.h"

#include "comdevices.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QUrl>

QString TNetworkPort::Address() const {
    // An IPv6 host contains colons, so it is bracketed to keep the port apart: host ::1 with port
    // 2217 gives [::1]:2217.
    const QString host = Host.contains(u':') ? u'[' + Host + u']' : Host;
    return host + u':' + QString::number(Port);
}

bool IsNetworkNumber(int number) {
    return number >= kFirstNetworkNumber;
}

TNetworkPorts& TNetworkPorts::Instance() {
    static TNetworkPorts ports;
    return ports;
}

int TNetworkPorts::Add(const TNetworkPort& port) {
    // A name match in any case keeps the old number, so a number already handed out stays valid
    // after the port is edited; only a new name takes FNext, which never goes back, even after
    // Remove.
    for (TEntry& entry : FEntries)
        if (entry.Port.Name.compare(port.Name, Qt::CaseInsensitive) == 0) {
            entry.Port = port;
            return entry.Number;
        }
    FEntries.append({FNext, port});
    return FNext++;
}

void TNetworkPorts::Remove(int number) {
    FEntries.removeIf([number](const TEntry& entry) { return entry.Number == number; });
}

std::optional<TNetworkPort> TNetworkPorts::Find(int number) const {
    for (const TEntry& entry : FEntries)
        if (entry.Number == number)
            return entry.Port;
    return std::nullopt;
}

int TNetworkPorts::NumberOf(const QString& name) const {
    for (const TEntry& entry : FEntries)
        if (entry.Port.Name.compare(name, Qt::CaseInsensitive) == 0)
            return entry.Number;
    return 0;
}

QList<int> TNetworkPorts::Numbers() const {
    QList<int> numbers;
    for (const TEntry& entry : FEntries)
        numbers.append(entry.Number);
    return numbers;
}

void TNetworkPorts::Clear() {
    FEntries.clear();
}

void TNetworkPorts::Load(QSettings& settings) {
    const int count = settings.beginReadArray(QStringLiteral("NetworkPorts"));
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        TNetworkPort port;
        port.Name = settings.value(QStringLiteral("name")).toString();
        port.Host = settings.value(QStringLiteral("host")).toString();
        bool ok = false;
        const uint number = settings.value(QStringLiteral("port")).toUInt(&ok);
        // A port value that is missing, not a number or above 65535 becomes 0, and the check below
        // then drops the entry.
        port.Port = ok && number <= 65535 ? quint16(number) : 0;
        port.Tls = settings.value(QStringLiteral("tls")).toBool();
        port.CaFile = settings.value(QStringLiteral("ca")).toString();
        port.CertFile = settings.value(QStringLiteral("cert")).toString();
        port.KeyFile = settings.value(QStringLiteral("key")).toString();
        // A file moved since is told when the port is opened, not here.
        if (!port.Name.trimmed().isEmpty() && !port.Host.isEmpty() && port.Port != 0)
            Add(port);
    }
    settings.endArray();
}

void TNetworkPorts::Save(QSettings& settings) const {
    // The array is removed first so that entries at higher indexes from an earlier, longer list do
    // not stay behind.
    settings.remove(QStringLiteral("NetworkPorts"));
    settings.beginWriteArray(QStringLiteral("NetworkPorts"));
    int i = 0;
    for (const TEntry& entry : FEntries) {
        const TNetworkPort& port = entry.Port;
        // Unsaved ports, such as one from an rfc2217 URL, are skipped, and i counts only written
        // entries so the array has no gaps.
        if (!port.Saved)
            continue;
        settings.setArrayIndex(i++);
        settings.setValue(QStringLiteral("name"), port.Name);
        settings.setValue(QStringLiteral("host"), port.Host);
        settings.setValue(QStringLiteral("port"), port.Port);
        settings.setValue(QStringLiteral("tls"), port.Tls);
        settings.setValue(QStringLiteral("ca"), port.CaFile);
        settings.setValue(QStringLiteral("cert"), port.CertFile);
        settings.setValue(QStringLiteral("key"), port.KeyFile);
    }
    settings.endArray();
}

void TNetworkPorts::SaveAdded(QSettings& settings, const TNetworkPort& port) {
    // Syncing before Load makes the read see what was written meanwhile; syncing after writes the
    // merged list out.
    settings.sync();
    TNetworkPorts saved;
    saved.Load(settings);
    saved.Add(port);
    saved.Save(settings);
    settings.sync();
}

void TNetworkPorts::SaveRemoved(QSettings& settings, const QString& name) {
    settings.sync();
    TNetworkPorts saved;
    saved.Load(settings);
    // An unknown name gives number 0, which no entry has, so nothing is removed and the list is
    // saved as it was read.
    saved.Remove(saved.NumberOf(name));
    saved.Save(settings);
    settings.sync();
}

QString PortName(int number) {
    if (IsNetworkNumber(number)) {
        const std::optional<TNetworkPort> port = TNetworkPorts::Instance().Find(number);
        return port ? port->Name : QStringLiteral("nätverksport %1").arg(number);
    }
    return QStringLiteral("COM%1").arg(number);
}

std::optional<TNetworkPort> ParseRfc2217Url(const QString& text) {
    if (!text.startsWith(QLatin1StringView("rfc2217://"), Qt::CaseInsensitive))
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    // Only a bare host with a positive port passes; user info, a path other than "/", a query or a
    // fragment rejects the text. The whole text becomes the name, so the same URL given twice maps
    // to one entry through Add.
    if (!url.isValid() || url.host().isEmpty() || url.port() <= 0 || !url.userInfo().isEmpty() ||
        !(url.path().isEmpty() || url.path() == u"/") || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    TNetworkPort port;
    port.Name = text;
    port.Host = url.host();
    port.Port = quint16(url.port());
    port.Saved = false;
    return port;
}

QString NetworkPortProblem(const TNetworkPort& port) {
    if (port.Name.trimmed().isEmpty())
        return QString::fromUtf8("Ge porten ett namn.");
    static const QRegularExpression comName(QStringLiteral("^COM\\d+$"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Names shaped like COMn, a device path or a URL are refused because PortNumberNamed would
    // read them as that kind of name before it looks up network names.
    if (comName.match(port.Name.trimmed()).hasMatch() || port.Name.startsWith(u'/') ||
        port.Name.contains(QLatin1StringView("://")))
        return QString::fromUtf8(
            "Namnet får inte se ut som en serieport, en enhet eller en adress.");
    if (port.Host.trimmed().isEmpty())
        return QString::fromUtf8("Ange värddatorn (namn eller adress).");
    if (port.Port == 0)
        return QString::fromUtf8("Ange ett portnummer mellan 1 och 65535.");
    if (!port.Tls)
        return QString();
    // The certificate and key must be given together; the CA file may stand alone.
    if (port.CertFile.isEmpty() != port.KeyFile.isEmpty())
        return QString::fromUtf8("Ange både certifikatet och dess nyckel, eller ingen av dem.");
    for (const QString& file : {port.CaFile, port.CertFile, port.KeyFile}) {
        if (file.isEmpty())
            continue;
        const QFileInfo info(file);
        if (!info.isFile() || !info.isReadable())
            return QString::fromUtf8("Filen %1 finns inte eller kan inte läsas.").arg(file);
    }
    return QString();
}

std::optional<int> PortNumberNamed(const QString& name) {
    static const QRegularExpression comName(QStringLiteral("^COM(\\d{1,2})$"),
                                            QRegularExpression::CaseInsensitiveOption);
    // At most two digits are matched, then the range is checked: COM7 gives 7, while COM60 matches
    // but gives none.
    if (const QRegularExpressionMatch com = comName.match(name); com.hasMatch()) {
        const int number = com.captured(1).toInt();
        if (number >= kFirstComNumber && number <= kLastComNumber)
            return number;
        return std::nullopt;
    }
    if (name.startsWith(u'/')) {
        // Both sides are made canonical, so a link or relative path to the same device matches; a
        // path that does not exist gives an empty string and the loop does not run.
        const QString device = QFileInfo(name).canonicalFilePath();
        for (int n = kFirstComNumber; n <= kLastComNumber && !device.isEmpty(); ++n) {
            const QString path = ComDevicePath(n);
            if (!path.isEmpty() && QFileInfo(path).canonicalFilePath() == device)
                return n;
        }
        return std::nullopt;
    }
    if (const std::optional<TNetworkPort> url = ParseRfc2217Url(name))
        return TNetworkPorts::Instance().Add(*url);
    if (const int number = TNetworkPorts::Instance().NumberOf(name))
        return number;
    return std::nullopt;
}
