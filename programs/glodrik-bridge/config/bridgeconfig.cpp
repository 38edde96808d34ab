/*
 * Reads and checks the bridge's INI-style configuration into a TBridgeConfig, throwing
 * TBridgeConfigError with file, line and key on the first problem. ReadBridgeConfig reads the
 * file, and ParseBridgeConfig splits it into decoded lines. Each key = value line goes with its
 * section to SetValue, whose per-key parsers (Integer, Decimal, SerialPort, TopicPrefix,
 * WriteBound and others) enforce the value's form and range; rules across keys are checked
 * afterwards. Each accepted key's line number is kept in Lines, so later checks can report where
 * the key was written. LoadSecrets and CheckServiceFiles then read the password, CA and service
 * TLS files named by the parsed paths, so they must run after parsing.
 */
#include "bridgeconfig.h"

#include "cacertificates.h"
#include "numbertext.h"
#include "parameterkeys.h"
#include "parameterrange.h"

#include <QFile>
#include <QHostAddress>
#include <QSet>
#include <QStringDecoder>
#include <QSysInfo>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Both the configuration file and every file it names are read through ReadRegularFile, which
// refuses anything larger.
constexpr qsizetype kMaxFileSize = 1 << 20; // configuration and password file alike

// Builds "file:line: key: message", leaving out the line when it is 0 or less and the key when it
// is empty. Examples: "bridge.conf:12: port: ..." or "bridge.conf: the configuration file does not
// exist".
std::string ErrorText(const QString& file, int line, const QString& key, const QString& message) {
    QString text = file;
    if (line > 0)
        text += u':' + QString::number(line);
    text += u": ";
    if (!key.isEmpty())
        text += key + QStringLiteral(": ");
    return (text + message).toStdString();
}

[[noreturn]] void Fail(const QString& file, int line, const QString& key, const QString& message) {
    throw TBridgeConfigError(file, line, key, message);
}

bool IsAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool IsControl(QChar c) {
    // Covers C0 controls, DEL and the C1 range; SplitLines lets tabs through, and values refuse
    // them later.
    return c < u' ' || (c >= QChar(0x7f) && c <= QChar(0x9f));
}

// A value as a message quotes it: long ones cut short.
QString Quoted(QStringView text) {
    // Example: a 75-character value is quoted as its first 60 characters followed by "...'".
    constexpr qsizetype kLongest = 60;
    if (text.size() <= kLongest)
        return u'\'' + text.toString() + u'\'';
    return u'\'' + text.first(kLongest).toString() + QStringLiteral("...'");
}

// One "key = value" line of a section, and how to report what is wrong with it.
struct TEntry {
    // Held by reference, so an entry must not outlive the file name it was built from; Value
    // likewise views the line's text.
    const QString& File;
    int Line;
    QString Key; // as written
    QStringView Value;

    [[noreturn]] void Fail(const QString& message) const { ::Fail(File, Line, Key, message); }
};

// Accepts only ASCII digits with at most a leading '-'. max is passed to ParseDigits as its limit,
// and anything negative, unparsed or below min is refused. Example: "-5" for 1..65535 passes the
// digit check but fails as out of range, while "+5" or "5k" is not a number.
int Integer(const TEntry& entry, int min, int max) {
    const QStringView text = entry.Value;
    const bool negative = text.startsWith(u'-');
    const QStringView digits = negative ? text.sliced(1) : text;
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), IsAsciiDigit))
        entry.Fail(QStringLiteral("not a number: %1").arg(Quoted(text)));
    const std::optional<std::uint64_t> value = ParseDigits(digits, 10, std::uint64_t(max));
    if (negative || !value || *value < std::uint64_t(min))
        entry.Fail(QStringLiteral("out of range %1..%2: %3").arg(min).arg(max).arg(Quoted(text)));
    return int(*value);
}

// A bound of [write]: an optional '-', digits, optionally '.' and digits.
double Decimal(const TEntry& entry, QStringView text) {
    // The form is checked by hand before from_chars: "12.5" and "-3" pass, while "12.", ".5", "-"
    // and "1e3" are refused as not numbers.
    qsizetype i = text.startsWith(u'-') ? 1 : 0;
    const qsizetype integerStart = i;
    while (i < text.size() && IsAsciiDigit(text[i]))
        ++i;
    bool plain = i > integerStart;
    if (plain && i < text.size() && text[i] == u'.') {
        const qsizetype fractionStart = ++i;
        while (i < text.size() && IsAsciiDigit(text[i]))
            ++i;
        plain = i > fractionStart;
    }
    if (!plain || i != text.size())
        entry.Fail(QStringLiteral("not a number: %1").arg(Quoted(text)));
    // Latin-1 loses nothing here, since the form check leaves only digits, '-' and '.'.
    const QByteArray latin = text.toLatin1();
    double value = 0;
    const auto [end, error] = std::from_chars(latin.begin(), latin.end(), value);
    // A value too large for a double is reported as out of range rather than as not a number.
    if (error != std::errc() || end != latin.end() || !std::isfinite(value))
        entry.Fail(QStringLiteral("number out of range: %1").arg(Quoted(text)));
    return value;
}

QString SerialPort(const TEntry& entry) {
    const QStringView text = entry.Value;
    if (text.isEmpty())
        entry.Fail(QStringLiteral("required, e.g. port = COM1"));
    // Any absolute path not ending in '/' is taken as a device; the path is not opened here.
    if (text.startsWith(u'/') && text.size() > 1 && !text.endsWith(u'/'))
        return text.toString();
    if (text.startsWith(QLatin1StringView("COM"))) {
        // COM1..COM50, without leading zeros
        const QStringView number = text.sliced(3);
        const std::optional<std::uint64_t> n = ParseDigits(number, 10, 50);
        // The leading-zero test refuses "COM01" even though it parses to 1.
        if (n && *n >= 1 && !number.startsWith(u'0'))
            return text.toString();
    }
    entry.Fail(QStringLiteral("expected COM1..COM50 or a device path such as /dev/ttyUSB0: %1")
                   .arg(Quoted(text)));
}

QString AbsolutePath(const TEntry& entry) {
    // An empty value passes and leaves the setting empty.
    if (!entry.Value.isEmpty() && !entry.Value.startsWith(u'/'))
        entry.Fail(QStringLiteral("not an absolute path: %1").arg(Quoted(entry.Value)));
    return entry.Value.toString();
}

// An http or https URL with a host; empty for none.
QString DatabaseUrl(const TEntry& entry) {
    if (entry.Value.isEmpty())
        return {};
    // Strict mode refuses text that QUrl would otherwise repair. The stored value is the URL as
    // QUrl writes it back, not the raw text.
    const QUrl url(entry.Value.toString(), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https") ||
        url.host().isEmpty())
        entry.Fail(
            QStringLiteral("not an http or https URL with a host: %1").arg(Quoted(entry.Value)));
    return url.toString();
}

QString HostName(const TEntry& entry) {
    // Only blanks and '/' are refused; other characters are kept as written.
    for (const QChar c : entry.Value)
        if (IsBlank(c) || c == u'/')
            entry.Fail(QStringLiteral("not a host name: %1").arg(Quoted(entry.Value)));
    return entry.Value.toString();
}

// The first levels of the topics the bridge publishes to: one or more levels
// joined by '/', no wildcards, nothing the broker reserves.
QString TopicPrefix(const TEntry& entry) {
    const QStringView text = entry.Value;
    // Example: "glodrik/house" passes, while "$SYS", "/glodrik", "a//b" and "a/+" each fail one of
    // the checks below.
    if (text.startsWith(u'$'))
        entry.Fail(QStringLiteral("a topic may not begin with '$' (kept for the broker): %1")
                       .arg(Quoted(text)));
    if (text.startsWith(u'/') || text.endsWith(u'/'))
        entry.Fail(QStringLiteral("a prefix may not begin or end with '/': %1").arg(Quoted(text)));
    if (text.contains(QLatin1StringView("//")))
        entry.Fail(QStringLiteral("empty topic level in %1").arg(Quoted(text)));
    // Control characters and tabs never reach here (see SplitLines() and the
    // check of each value).
    for (const QChar c : text)
        if (c == u'+' || c == u'#')
            entry.Fail(QStringLiteral("'%1' is an MQTT wildcard and cannot be published to: %2")
                           .arg(c)
                           .arg(Quoted(text)));
    return text.toString();
}

bool IsNameCharacter(QChar c) {
    // ASCII only, so letters with diacritics are refused; DefaultBridgeName uses it too, to pick
    // the characters it replaces.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || IsAsciiDigit(c) || c == u'-' ||
           c == u'_';
}

QString BridgeName(const TEntry& entry) {
    if (!std::all_of(entry.Value.begin(), entry.Value.end(), IsNameCharacter))
        entry.Fail(QStringLiteral("a name may hold only ASCII letters, digits, '-' and '_': %1")
                       .arg(Quoted(entry.Value)));
    return entry.Value.toString();
}

const ParameterKey* FindParameterKey(QStringView key) {
    // Case-insensitive, so a key written in any case finds its table entry; null for a key not in
    // the table.
    for (const ParameterKey& parameter : ParameterKeys())
        if (key.compare(QLatin1StringView(parameter.Key), Qt::CaseInsensitive) == 0)
            return &parameter;
    return nullptr;
}

TWriteBound WriteBound(const TEntry& entry, const ParameterKey& parameter) {
    if (entry.Value.isEmpty())
        entry.Fail(QStringLiteral("expected a range min..max, e.g. 50..85"));
    // The first ".." splits the range, so "1...5" gives a max of ".5", which Decimal refuses.
    const qsizetype dots = entry.Value.indexOf(QLatin1StringView(".."));
    if (dots < 0)
        entry.Fail(
            QStringLiteral("expected a range min..max, e.g. 50..85: %1").arg(Quoted(entry.Value)));
    const QStringView minText = WithoutBlanks(entry.Value.first(dots));
    const QStringView maxText = WithoutBlanks(entry.Value.sliced(dots + 2));
    const double min = Decimal(entry, minText);
    const double max = Decimal(entry, maxText);
    if (min > max)
        entry.Fail(QStringLiteral("lower bound %1 above upper bound %2")
                       .arg(minText.toString(), maxText.toString()));
    // Bounds the point cannot hold would let Home Assistant offer values that
    // every command is refused, and a range within one step of the point
    // holds next to nothing the controller could be set to.
    const QLatin1StringView key(parameter.Key);
    const TParameterRange range = ParameterRange(parameter);
    // Checked before the general bounds test, so a negative minimum gets the clearer message.
    if (min < 0 && range.Lowest >= 0)
        entry.Fail(QStringLiteral("%1 holds no negative value: %2").arg(key, minText));
    if (min < range.Lowest || max > range.Highest)
        entry.Fail(QStringLiteral("beyond what %1 can hold, %2..%3")
                       .arg(key)
                       .arg(range.Lowest)
                       .arg(range.Highest));
    // Example: with a step of 0.5, "60..60.25" is refused and "60..60.5" is accepted.
    if (max - min < range.Step)
        entry.Fail(QStringLiteral("range %1..%2 narrower than one step of %3 (%4)")
                       .arg(minText, maxText, key)
                       .arg(range.Step));
    // The key is stored in the table's spelling, not as it was written in the file.
    return {QString::fromLatin1(parameter.Key), min, max};
}

// "5 # note", "COM1 ; note", "# note": a comment where the value is. A '#'
// or ';' inside a word ("a#b", or "#" alone) is the value's, and refused or
// taken as the key's rules say.
bool CommentAfterValue(QStringView value) {
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'#' && value[i] != u';')
            continue;
        // Inside a value, a '#' or ';' starts a comment when a blank comes before it; at the
        // start, when a blank follows it. The value is already trimmed. Example: "5 # note" and "#
        // note" count as comments, while "a#b" and a lone "#" do not.
        if (i > 0 ? IsBlank(value[i - 1]) : value.size() > 1 && IsBlank(value[1]))
            return true;
    }
    return false;
}

// The accepted section names; a header naming any other section is refused.
const QLatin1StringView kSections[] = {QLatin1StringView("serial"),  QLatin1StringView("mqtt"),
                                       QLatin1StringView("archive"), QLatin1StringView("write"),
                                       QLatin1StringView("pellets"), QLatin1StringView("notify"),
                                       QLatin1StringView("history"), QLatin1StringView("service")};

// A command line split at blanks; a part in double quotes may hold blanks.
QStringList CommandLine(const TEntry& entry) {
    QStringList parts;
    QString part;
    bool quoted = false;
    bool inPart = false;
    // Quotes toggle and are dropped. Example: the value "my notify" -v gives the two parts my
    // notify and -v; a lone pair of quotes gives one empty part, because it marks a part as begun.
    for (const QChar c : entry.Value) {
        if (c == u'"') {
            quoted = !quoted;
            inPart = true;
        } else if (IsBlank(c) && !quoted) {
            if (inPart)
                parts << part;
            part.clear();
            inPart = false;
        } else {
            part += c;
            inPart = true;
        }
    }
    if (quoted)
        entry.Fail(QStringLiteral("a double quote is not closed"));
    if (inPart)
        parts << part;
    // A program given as a relative path such as bin/notify is refused; a bare name or an absolute
    // path is kept.
    if (!parts.isEmpty() && !parts.first().startsWith(u'/') && parts.first().contains(u'/'))
        entry.Fail(QStringLiteral("the program is a name or an absolute path: %1")
                       .arg(Quoted(parts.first())));
    return parts;
}

// "address:port" of [service]: an IPv4 address, or an IPv6 one in brackets.
void ListenAddress(const TEntry& entry, TBridgeConfig::TService& service) {
    const QStringView text = entry.Value;
    // The last ':' separates the port, so IPv6 colons stay in the host: "[::1]:4001" gives host
    // ::1 and port 4001.
    const qsizetype colon = text.lastIndexOf(u':');
    QStringView host = colon > 0 ? text.first(colon) : QStringView();
    const bool bracketed = host.startsWith(u'[') && host.endsWith(u']');
    if (bracketed)
        host = host.sliced(1, host.size() - 2);
    const QHostAddress address(host.toString());
    const std::uint64_t port =
        colon > 0 ? ParseDigits(text.sliced(colon + 1), 10, 65535).value_or(0) : 0;
    if (address.isNull() || bracketed != (address.protocol() == QAbstractSocket::IPv6Protocol) ||
        port == 0)
        entry.Fail(QStringLiteral("expected an IP address and a port, e.g. 127.0.0.1:4001 or "
                                  "[::1]:4001: %1")
                       .arg(Quoted(text)));
    // The address is stored in QHostAddress's own text form, not as it was written.
    service.Address = address.toString();
    service.Port = int(port);
}

// A quantity of [pellets]: a plain decimal number within [min, max].
double Quantity(const TEntry& entry, double min, double max) {
    // The form check of Decimal applies, so "1e3" or "5kg" is refused before the range is tested.
    const double value = Decimal(entry, entry.Value);
    if (value < min || value > max)
        entry.Fail(
            QStringLiteral("out of range %1..%2: %3").arg(min).arg(max).arg(Quoted(entry.Value)));
    return value;
}

// Sets the value of one line of a section.
void SetValue(TBridgeConfig& config, QStringView section, const TEntry& entry) {
    // Keys compare case-sensitively in every section but [write], whose parameter keys match in
    // any case. An empty value selects the default written beside a key; where there is none, the
    // key's parser decides, e.g. SerialPort refuses an empty value and AbsolutePath keeps it
    // empty.
    const QStringView key = entry.Key;
    const QStringView value = entry.Value;
    if (section == u"serial") {
        if (key == u"port")
            config.Serial.Port = SerialPort(entry);
        else if (key == u"parameter_interval") {
            // An empty value leaves whatever the struct already holds.
            if (!value.isEmpty())
                config.Serial.ParameterInterval = Integer(entry, 1, 86400);
        } else
            entry.Fail(QStringLiteral("unknown key in [serial]"));
    } else if (section == u"mqtt") {
        TBridgeConfig::TMqtt& mqtt = config.Mqtt;
        if (key == u"host")
            mqtt.Host = value.isEmpty() ? QStringLiteral("localhost") : HostName(entry);
        else if (key == u"port")
            mqtt.Port = value.isEmpty() ? 1883 : Integer(entry, 1, 65535);
        else if (key == u"username")
            mqtt.Username = value.toString();
        else if (key == u"password_file")
            mqtt.PasswordFile = AbsolutePath(entry);
        else if (key == u"tls_ca_file")
            mqtt.TlsCaFile = AbsolutePath(entry);
        else if (key == u"topic_prefix")
            mqtt.TopicPrefix = value.isEmpty() ? QStringLiteral("glodrik") : TopicPrefix(entry);
        else if (key == u"discovery_prefix")
            mqtt.DiscoveryPrefix =
                value.isEmpty() ? QStringLiteral("homeassistant") : TopicPrefix(entry);
        else if (key == u"name")
            mqtt.Name = BridgeName(entry); // empty: the default, set at the end
        else
            entry.Fail(QStringLiteral("unknown key in [mqtt]"));
    } else if (section == u"archive") {
        if (key == u"folder")
            config.Archive.Folder =
                value.isEmpty() ? QStringLiteral("/var/lib/glodrik") : AbsolutePath(entry);
        else if (key == u"keep_days")
            config.Archive.KeepDays = value.isEmpty() ? 400 : Integer(entry, 1, 100000);
        else
            entry.Fail(QStringLiteral("unknown key in [archive]"));
    } else if (section == u"pellets") {
        TBridgeConfig::TPellets& pellets = config.Pellets;
        if (key == u"screw_kg_per_h") {
            pellets.ScrewKgPerHour = value.isEmpty() ? 0 : Quantity(entry, 0, 1000);
            // Quantity allows 0, so a written 0 is refused separately; an empty value leaves 0.
            if (!value.isEmpty() && pellets.ScrewKgPerHour <= 0)
                entry.Fail(QStringLiteral("must be above 0: %1").arg(Quoted(value)));
        } else if (key == u"kwh_per_kg")
            pellets.KwhPerKg = value.isEmpty() ? 4.8 : Quantity(entry, 1, 10);
        else if (key == u"clean_after_kg")
            pellets.CleanAfterKg = value.isEmpty() ? 0 : Quantity(entry, 0, 1e6);
        else if (key == u"store_max_kg")
            pellets.StoreMaxKg = value.isEmpty() ? 0 : Quantity(entry, 0, 1e6);
        else if (key == u"store_low_kg")
            pellets.StoreLowKg = value.isEmpty() ? 0 : Quantity(entry, 0, 1e6);
        else
            entry.Fail(QStringLiteral("unknown key in [pellets]"));
    } else if (section == u"notify") {
        TBridgeConfig::TNotify& notify = config.Notify;
        if (key == u"command")
            notify.Command = CommandLine(entry);
        else if (key == u"silent_minutes")
            notify.SilentMinutes = value.isEmpty() ? 15 : Integer(entry, 1, 10080);
        else if (key == u"max_per_hour")
            notify.MaxPerHour = value.isEmpty() ? 10 : Integer(entry, 1, 3600);
        else if (key == u"timeout_seconds")
            notify.TimeoutSeconds = value.isEmpty() ? 30 : Integer(entry, 1, 600);
        else
            entry.Fail(QStringLiteral("unknown key in [notify]"));
    } else if (section == u"history") {
        TBridgeConfig::THistory& history = config.History;
        if (key == u"url")
            history.Url = DatabaseUrl(entry);
        else if (key == u"batch_seconds")
            history.BatchSeconds = value.isEmpty() ? 5 : Integer(entry, 1, 60);
        else if (key == u"backlog_mb")
            history.BacklogMb = value.isEmpty() ? 200 : Integer(entry, 1, 100000);
        else
            entry.Fail(QStringLiteral("unknown key in [history]"));
    } else if (section == u"service") {
        TBridgeConfig::TService& service = config.Service;
        if (key == u"listen") {
            // Cleared first, so an empty value leaves no address and port 0.
            service.Address.clear();
            service.Port = 0;
            if (!value.isEmpty())
                ListenAddress(entry, service);
        } else if (key == u"tls_cert")
            service.TlsCert = AbsolutePath(entry);
        else if (key == u"tls_key")
            service.TlsKey = AbsolutePath(entry);
        else if (key == u"client_ca")
            service.ClientCa = AbsolutePath(entry);
        else
            entry.Fail(QStringLiteral("unknown key in [service]"));
    } else { // write
        // max_per_hour is the only key of [write] that is not a parameter, and it is handled
        // before the parameter lookup.
        if (key == u"max_per_hour") {
            config.Write.MaxPerHour = value.isEmpty() ? 20 : Integer(entry, 1, 3600);
            return;
        }
        const ParameterKey* parameter = FindParameterKey(key);
        if (!parameter)
            entry.Fail(QStringLiteral("not a parameter key of the controller"));
        // Counters are refused outright; TTopic::MayBeWritten likewise never allows them.
        if (parameter->Counter)
            entry.Fail(QStringLiteral("%1 is a counter and can never be written remotely")
                           .arg(QLatin1StringView(parameter->Key)));
        config.Write.Bounds << WriteBound(entry, *parameter);
    }
}

// The lines of the text, each without its line end and decoded.
QStringList SplitLines(QByteArrayView text, const QString& fileName) {
    // Three leading marker bytes are dropped, so they do not become part of the first line's key.
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    QStringList lines;
    // The loop also runs when start equals the size. Text ending in a line feed therefore yields a
    // final empty line, and empty text yields one empty line, so line numbers match the file's
    // lines.
    for (qsizetype start = 0; start <= text.size();) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        QByteArrayView bytes = text.sliced(start, end - start);
        // Lines ending in CR LF lose the CR.
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        const int lineNumber = int(lines.size()) + 1;
        // A fresh stateless decoder for each line keeps an error tied to the line that holds it.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString line = decoder.decode(bytes);
        if (decoder.hasError())
            Fail(fileName, lineNumber, {}, QStringLiteral("not UTF-8 text"));
        for (const QChar c : line)
            if (c != u'\t' && IsControl(c))
                Fail(fileName, lineNumber, {},
                     QStringLiteral("control character U+%1")
                         .arg(QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0')));
        lines << line;
        start = end + 1;
    }
    return lines;
}

} // namespace

// what() carries the full formatted text, while the fields keep its parts for callers that show
// them separately.
TBridgeConfigError::TBridgeConfigError(const QString& file, int line, const QString& key,
                                       const QString& message)
    : std::runtime_error(ErrorText(file, line, key, message)), File(file), Line(line), Key(key),
      Message(message) {}

// Case-insensitive, like the parsing of [write] keys, so callers may pass a key in any case;
// returns null when no bound was given.
const TWriteBound* TBridgeConfig::WriteBound(QStringView key) const {
    for (const TWriteBound& bound : Write.Bounds)
        if (key.compare(bound.Key, Qt::CaseInsensitive) == 0)
            return &bound;
    return nullptr;
}

int TBridgeConfig::Line(QStringView section, QStringView key) const {
    // Returns 0 when the key was never given, and ErrorText then leaves the line out of a message.
    return Lines.value(section.toString() + u'.' + key.toString(), 0);
}

QString DefaultBridgeConfigPath() {
    return QStringLiteral("/etc/glodrik/bridge.conf");
}

QString DefaultBridgeName() {
    // Keeps only the first label of the host name. Examples: "boiler.local" gives "boiler", "my
    // box" gives "my_box", and an empty host name gives "glodrik".
    QString name = QSysInfo::machineHostName().section(u'.', 0, 0);
    for (QChar& c : name)
        if (!IsNameCharacter(c))
            c = u'_';
    return name.isEmpty() ? QStringLiteral("glodrik") : name;
}

TBridgeConfig ParseBridgeConfig(QByteArrayView text, const QString& fileName) {
    TBridgeConfig config;
    QString section; // empty before the first header
    QSet<QString> sections;
    const QStringList lines = SplitLines(text, fileName);
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const int lineNumber = int(index) + 1;
        // Each line is trimmed first, so indentation and blanks around '=' are allowed.
        const QStringView line = WithoutBlanks(lines[index]);
        // Only whole lines can be comments; a comment after a value is refused below.
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            if (!line.endsWith(u']'))
                Fail(fileName, lineNumber, {},
                     QStringLiteral("not a section header: %1").arg(Quoted(line)));
            // Blanks inside the brackets are allowed, so "[ mqtt ]" is the mqtt section. Names
            // compare case-sensitively, so "[MQTT]" is refused.
            const QStringView name = WithoutBlanks(line.sliced(1, line.size() - 2));
            if (std::find(std::begin(kSections), std::end(kSections), name) == std::end(kSections))
                Fail(fileName, lineNumber, {},
                     QStringLiteral("unknown section [%1]; the sections are [serial], [mqtt], "
                                    "[archive], [write], [pellets], [notify], [history] and "
                                    "[service]")
                         .arg(name));
            section = name.toString();
            // A section may appear only once, so each key is looked for in one place only.
            if (sections.contains(section))
                Fail(fileName, lineNumber, {},
                     QStringLiteral("section [%1] appears a second time").arg(section));
            sections << section;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            Fail(fileName, lineNumber, {},
                 QStringLiteral("expected [section], key = value or a comment: %1")
                     .arg(Quoted(line)));
        // The line is split at the first '=', so a value may itself hold '='.
        const TEntry entry{fileName, lineNumber, WithoutBlanks(line.first(equals)).toString(),
                           WithoutBlanks(line.sliced(equals + 1))};
        if (entry.Key.isEmpty())
            Fail(fileName, lineNumber, {}, QStringLiteral("no key before '='"));
        if (section.isEmpty())
            entry.Fail(QStringLiteral("key before the first section"));
        if (CommentAfterValue(entry.Value))
            entry.Fail(QStringLiteral("a comment after the value; a comment takes a line of its "
                                      "own: %1")
                           .arg(Quoted(entry.Value)));
        if (entry.Value.contains(u'\t'))
            entry.Fail(QStringLiteral("tab inside the value"));
        // Looked up before the value counts: a duplicate is named as such
        // rather than for its value.
        const ParameterKey* parameter = section == u"write" ? FindParameterKey(entry.Key) : nullptr;
        // A parameter key is recorded in the table's spelling, so the same key written in another
        // case counts as given a second time.
        const QString lineKey =
            section + u'.' + (parameter ? QString::fromLatin1(parameter->Key) : entry.Key);
        // Stored line numbers start at 1, so 0 means the key has not been seen yet.
        if (const int first = config.Lines.value(lineKey, 0))
            entry.Fail(QStringLiteral("given a second time (first on line %1)").arg(first));
        SetValue(config, section, entry);
        // Recorded only after SetValue succeeds, since a failing value throws first.
        config.Lines.insert(lineKey, lineNumber);
    }

    // port has no default; the line is 0 because the problem is its absence.
    if (config.Serial.Port.isEmpty())
        Fail(fileName, 0, QStringLiteral("port"),
             QStringLiteral("missing: [serial] must give the port, e.g. port = COM1"));
    if (!config.Mqtt.PasswordFile.isEmpty() && config.Mqtt.Username.isEmpty())
        Fail(fileName, config.Line(u"mqtt", u"password_file"), QStringLiteral("password_file"),
             QStringLiteral("a password needs a username"));
    // The default name is filled in after parsing, so the host name is consulted only when name is
    // empty or not given.
    if (config.Mqtt.Name.isEmpty())
        config.Mqtt.Name = DefaultBridgeName();
    const TBridgeConfig::TPellets& pellets = config.Pellets;
    // Checks across keys run after all lines are read, so the order of keys in the file does not
    // matter.
    if (pellets.StoreMaxKg > 0 && pellets.ScrewKgPerHour <= 0)
        Fail(fileName, config.Line(u"pellets", u"store_max_kg"), QStringLiteral("store_max_kg"),
             QStringLiteral("a store needs screw_kg_per_h to count down"));
    // Without store_max_kg the maximum is 0, so any store_low_kg above 0 is refused too.
    if (pellets.StoreLowKg > pellets.StoreMaxKg)
        Fail(fileName, config.Line(u"pellets", u"store_low_kg"), QStringLiteral("store_low_kg"),
             QStringLiteral("above store_max_kg"));
    const TBridgeConfig::TService& service = config.Service;
    const int given = int(!service.TlsCert.isEmpty()) + int(!service.TlsKey.isEmpty()) +
                      int(!service.ClientCa.isEmpty());
    if (given != 0 && given != 3) {
        // Names the first missing one of the three, in the order tls_cert, tls_key, client_ca.
        const QString missing = service.TlsCert.isEmpty()  ? QStringLiteral("tls_cert")
                                : service.TlsKey.isEmpty() ? QStringLiteral("tls_key")
                                                           : QStringLiteral("client_ca");
        Fail(fileName, 0, missing,
             QStringLiteral("missing: TLS on the service port needs tls_cert, tls_key and "
                            "client_ca"));
    }
    // A listen address that is not loopback is accepted only when Tls() holds; an empty address is
    // not checked.
    if (!service.Address.isEmpty() && !service.Tls() && !QHostAddress(service.Address).isLoopback())
        Fail(fileName, config.Line(u"service", u"listen"), QStringLiteral("listen"),
             QStringLiteral("%1 is not a loopback address: the service port listens beyond this "
                            "machine only with TLS and client certificates (tls_cert, tls_key, "
                            "client_ca)")
                 .arg(service.Address));
    return config;
}

namespace {

// A file descriptor closed with its scope.
class TFileHandle {
public:
    explicit TFileHandle(int fd) : FFd(fd) {}
    // Only a valid descriptor is closed, and copying is deleted, so each descriptor is closed
    // once.
    ~TFileHandle() {
        if (FFd >= 0)
            ::close(FFd);
    }
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;
    int Fd() const { return FFd; }

private:
    int FFd;
};

QString ErrnoText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// The bytes of a regular file, or what keeps them: "does not exist", "is not
// a regular file", ... Never blocks on a FIFO or a device.
std::optional<QByteArray> ReadRegularFile(const QString& path, QString& problem) {
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer, and O_CLOEXEC keeps the
    // descriptor out of child processes.
    const TFileHandle file(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.Fd() < 0) {
        const int error = errno;
        problem = error == ENOENT ? QStringLiteral("does not exist")
                                  : QStringLiteral("cannot be opened: ") + ErrnoText(error);
        return std::nullopt;
    }
    struct stat status {};
    // Type and size come from the descriptor already opened, so they describe the file that is
    // actually read.
    if (::fstat(file.Fd(), &status) != 0 || !S_ISREG(status.st_mode)) {
        problem = QStringLiteral("is not a regular file");
        return std::nullopt;
    }
    if (status.st_size > kMaxFileSize) {
        problem = QStringLiteral("is larger than 1 MiB");
        return std::nullopt;
    }
    // Sized from fstat. A file that shrinks before it is read ends early at 0 and is cut to what
    // was read, and a file that grows is read only up to the first size.
    QByteArray bytes(qsizetype(status.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(file.Fd(), bytes.data() + done, size_t(bytes.size() - done));
        // An interrupted read is retried.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            problem = QStringLiteral("cannot be read: ") + ErrnoText(errno);
            return std::nullopt;
        }
        if (got == 0)
            break;
        done += got;
    }
    bytes.truncate(done);
    return bytes;
}

} // namespace

void LoadSecrets(TBridgeConfig& config, const QString& fileName) {
    TBridgeConfig::TMqtt& mqtt = config.Mqtt;
    // Cleared first, so no earlier password remains after a failure.
    mqtt.Password.clear();
    if (!mqtt.PasswordFile.isEmpty()) {
        const QString key = QStringLiteral("password_file");
        const int line = config.Line(u"mqtt", key);
        const QString file = QStringLiteral("password file ") + mqtt.PasswordFile + u' ';
        struct stat status {};
        // The mode first: a file others can read is refused even where this
        // process could not open it.
        if (::stat(QFile::encodeName(mqtt.PasswordFile).constData(), &status) == 0 &&
            S_ISREG(status.st_mode)) {
            if (status.st_mode & (S_IRGRP | S_IROTH))
                Fail(fileName, line, key,
                     file + QStringLiteral("is readable by others; chmod 600 it"));
            if (status.st_mode & (S_IWGRP | S_IWOTH))
                Fail(fileName, line, key,
                     file + QStringLiteral("is writable by others; chmod 600 it"));
        }
        QString problem;
        const std::optional<QByteArray> bytes = ReadRegularFile(mqtt.PasswordFile, problem);
        if (!bytes)
            Fail(fileName, line, key, file + problem);
        // Only the first line is the password, without its line end; anything after it is ignored.
        // Example: "secret\r\nmore" gives "secret".
        QByteArrayView first(*bytes);
        if (const qsizetype end = first.indexOf('\n'); end >= 0)
            first = first.first(end);
        if (first.endsWith('\r'))
            first.chop(1);
        if (first.isEmpty())
            Fail(fileName, line, key, file + QStringLiteral("has an empty first line"));
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        mqtt.Password = decoder.decode(first);
        if (decoder.hasError()) {
            // The partly decoded text is dropped before the throw.
            mqtt.Password.clear();
            Fail(fileName, line, key, file + QStringLiteral("is not UTF-8 text"));
        }
    }
    if (!mqtt.TlsCaFile.isEmpty()) {
        QString problem;
        const std::optional<QByteArray> bytes = ReadRegularFile(mqtt.TlsCaFile, problem);
        const int line = config.Line(u"mqtt", u"tls_ca_file");
        if (!bytes)
            Fail(fileName, line, QStringLiteral("tls_ca_file"),
                 QStringLiteral("CA file ") + mqtt.TlsCaFile + u' ' + problem);
        // The TLS library reads it only when it connects, and then fails at
        // every try: a file it could not use is refused here.
        const TCaCertificates certificates = ReadCaCertificates(*bytes);
        // An unreadable certificate is reported before an empty file, so a file of broken PEM gets
        // the more specific message.
        if (!certificates.Problem.isEmpty())
            Fail(fileName, line, QStringLiteral("tls_ca_file"),
                 QStringLiteral("CA file ") + mqtt.TlsCaFile +
                     QStringLiteral(" holds a certificate that cannot be read: ") +
                     certificates.Problem);
        if (certificates.Count == 0)
            Fail(fileName, line, QStringLiteral("tls_ca_file"),
                 QStringLiteral("CA file ") + mqtt.TlsCaFile +
                     QStringLiteral(" holds no certificate (PEM)"));
    }
}

namespace {

// The service port's certificate, key and client CA: readable, and what
// the TLS library can use.
void CheckServiceFiles(const TBridgeConfig& config, const QString& fileName) {
    const TBridgeConfig::TService& service = config.Service;
    if (!service.Tls())
        return;
    // The certificate and the client CA are both read as PEM certificates; the key file below is
    // only checked to be readable.
    for (const auto& [key, path] : {std::pair{QStringLiteral("tls_cert"), service.TlsCert},
                                    std::pair{QStringLiteral("client_ca"), service.ClientCa}}) {
        QString problem;
        const std::optional<QByteArray> bytes = ReadRegularFile(path, problem);
        const int line = config.Line(u"service", key);
        if (!bytes)
            Fail(fileName, line, key, path + u' ' + problem);
        const TCaCertificates certificates = ReadCaCertificates(*bytes);
        if (!certificates.Problem.isEmpty() || certificates.Count == 0)
            Fail(fileName, line, key,
                 path + QStringLiteral(" holds no certificate that can be read (PEM)"));
    }
    QString problem;
    const int line = config.Line(u"service", u"tls_key");
    if (!ReadRegularFile(service.TlsKey, problem))
        Fail(fileName, line, QStringLiteral("tls_key"), service.TlsKey + u' ' + problem);
}

} // namespace

TBridgeConfig ReadBridgeConfig(const QString& path) {
    QString problem;
    const std::optional<QByteArray> bytes = ReadRegularFile(path, problem);
    if (!bytes)
        Fail(path, 0, {}, QStringLiteral("the configuration file ") + problem);
    TBridgeConfig config = ParseBridgeConfig(*bytes, path);
    LoadSecrets(config, path);
    CheckServiceFiles(config, path);
    return config;
}
