/*
 * Checks what the bridge publishes against its documentation and Home Assistant's expectations:
 * the topics page, the form and uniqueness of topic ids, the fields of chosen discovery payloads,
 * the slugs made from names, and which topics may be written. Each test builds a process image
 * owned by a local QObject and gathers topics from BridgeTopics and the figure lists. The page
 * check parses the first Markdown table headed by an `id` column and compares it row by row with a
 * map built from those lists. It collects every mismatch before failing once.
 */
#include "tst_topictable.h"

#include "servicesession.h"

#include "archivehealth.h"
#include "bridgeconfig.h"
#include "coresupport.h"
#include "discovery.h"
#include "eventkinds.h"
#include "figuretopics.h"
#include "parameterkeys.h"
#include "topictable.h"
#include "tprocessimage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

namespace {

// The page is read from the source tree, its path joined at compile time from GLODRIK_SOURCE_DIR,
// so the check follows edits to the page without an install.
const char* const kTopicsPage = GLODRIK_SOURCE_DIR "/docs/bridge-topics.md";

// How a state topic is to be described in the table of the page.
struct TListed {
    // Compared with the Namn column exactly, case and Swedish letters included.
    QString Name;
    // For a state topic this is one of the three constants below or a figure's own Component.
    QString Type; // the Typ column without its backticks
    // Empty for a topic without a unit; TopicRows turns the page's "–" into empty so the two
    // compare equal.
    QString Unit;
};

const QString kSensor = QStringLiteral("sensor");
const QString kBinarySensor = QStringLiteral("binary_sensor");
// The exact text the Typ column must hold for a writable topic once its backticks are removed.
const QString kNumber = QStringLiteral("number när [write] tillåter, annars sensor");

// [pellets] with everything that adds topics.
const TBridgeConfig::TPellets kAllPellets{7.5, 4.8, 1500, 2000, 200};

// Every state topic the bridge publishes, by id, as the page must list it.
QMap<QString, TListed> PublishedTopics(const QList<TTopic>& topics) {
    // Keyed by id; a later insert with the same id replaces an earlier one, so duplicates collapse
    // here and are not caught by this map.
    QMap<QString, TListed> listed;
    for (const TTopic& topic : topics) {
        // Bits and alarms are binary sensors before writability is asked, so a writable bit would
        // still be listed as binary_sensor.
        const bool bit = topic.Kind == TTopic::TKind::Bit || topic.Kind == TTopic::TKind::Alarm;
        listed.insert(topic.Id, {topic.Name,
                                 bit                    ? kBinarySensor
                                 : topic.MayBeWritten() ? kNumber
                                                        : kSensor,
                                 topic.Unit});
    }
    // Burner and diagnostic figures are always listed as sensors, whatever their topic's Component
    // says.
    for (const TFigure& figure : BurnerFigures())
        listed.insert(figure.Topic.Id, {figure.Topic.Name, kSensor, figure.Topic.Unit});
    // Owner figures and the topics gathered below keep their own Component; kAllPellets makes
    // every pellet-dependent figure appear.
    for (const TOwnerFigure& figure : OwnerFigures(kAllPellets))
        listed.insert(figure.Topic.Id,
                      {figure.Topic.Name, figure.Topic.Component, figure.Topic.Unit});
    for (const TDiagnosticFigure& figure : DiagnosticFigures())
        listed.insert(figure.Topic.Id, {figure.Topic.Name, kSensor, figure.Topic.Unit});
    QList<TFigureTopic> others{CurrentAlarmTopic(), EventTopic(), HistoryDroppedTopic()};
    others += TServiceSession::Topics();
    for (const TFigureTopic& topic : others)
        listed.insert(topic.Id, {topic.Name, topic.Component, topic.Unit});
    // The archive's health topic is listed as a sensor regardless of its Component.
    const TFigureTopic archive = TArchiveHealth::Topic();
    listed.insert(archive.Id, {archive.Name, kSensor, archive.Unit});
    return listed;
}

struct TRow {
    int Line;
    QString Id;
    TListed Listed;
};

// The rows of the page's table whose first column is "`id`", cells trimmed
// and without backticks; a unit "–" is none. Empty when there is no such table.
QList<TRow> TopicRows(const QString& path) {
    QFile file(path);
    // An unreadable page gives no rows, which docsListEveryTopic reports as having no table.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    // Drops the leading '|' (the line is known to start with one) and a trailing one, then splits:
    // "| `energi` | Energi | sensor | kWh |" gives energi, Energi, sensor, kWh. A '|' inside a
    // cell would split it.
    const auto cells = [](const QString& line) {
        QString inner = line.trimmed();
        inner = inner.mid(1);
        if (inner.endsWith(u'|'))
            inner.chop(1);
        QStringList cells = inner.split(u'|');
        for (QString& cell : cells)
            cell = cell.remove(u'`').trimmed();
        return cells;
    };
    QList<TRow> rows;
    bool inTable = false;
    // Until a header whose first cell is id is found, each '|' line is tried as a header and the
    // line after it is skipped; lines outside a table are passed over.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (!line.trimmed().startsWith(u'|')) {
            // Only the first id table is read: the first line after it that does not start with
            // '|' ends the scan.
            if (inTable)
                break;
            continue;
        }
        const QStringList row = cells(line);
        if (!inTable) {
            inTable = row.value(0) == QStringLiteral("id");
            ++i; // the line under the header
            continue;
        }
        // Only the en dash means no unit; a hyphen would stay as a unit. value() gives empty
        // strings for a short row instead of failing.
        const QString unit = row.value(3) == QStringLiteral("–") ? QString() : row.value(3);
        // The line number is one-based for the fault message: i = 11 is reported as
        // bridge-topics.md:12.
        rows.append({int(i + 1), row.value(0), {row.value(1), row.value(2), unit}});
    }
    return rows;
}

// Sets have no order; sorting keeps the missing and extra lists stable between runs.
QStringList Sorted(QSet<QString> set) {
    QStringList list(set.begin(), set.end());
    list.sort();
    return list;
}

} // namespace

void TestTopicTable::docsListEveryTopic() {
    QObject owner; // the points' owner: they go with it
    // An image with no points of its own beyond what its constructor makes; BridgeTopics derives
    // every topic from it.
    const TProcessImage image(&owner, {});
    const QMap<QString, TListed> published = PublishedTopics(BridgeTopics(image));
    const QList<TRow> rows = TopicRows(QString::fromUtf8(kTopicsPage));
    QVERIFY2(!rows.isEmpty(), qPrintable(QStringLiteral("no table with a first column `id` in ") +
                                         QString::fromUtf8(kTopicsPage)));

    QStringList faults;
    QSet<QString> documented;
    for (const TRow& row : rows) {
        // Every fault is prefixed with the page line and id, so the joined message points straight
        // at the row to edit.
        const QString where = QStringLiteral("bridge-topics.md:%1: %2: ").arg(row.Line).arg(row.Id);
        // A repeated row is reported but still compared below, so a wrong duplicate shows both
        // faults.
        if (documented.contains(row.Id))
            faults << where + QStringLiteral("listed twice");
        documented.insert(row.Id);
        const auto it = published.constFind(row.Id);
        // A row for an id that is not published is not compared field by field; the set difference
        // below reports it as extra.
        if (it == published.constEnd())
            continue;
        if (row.Listed.Name != it->Name)
            faults << where + QStringLiteral("Namn \"%1\", published \"%2\"")
                                  .arg(row.Listed.Name, it->Name);
        if (row.Listed.Type != it->Type)
            faults << where + QStringLiteral("Typ \"%1\", should be \"%2\"")
                                  .arg(row.Listed.Type, it->Type);
        if (row.Listed.Unit != it->Unit)
            faults << where + QStringLiteral("Enhet \"%1\", published \"%2\"")
                                  .arg(row.Listed.Unit, it->Unit);
    }
    // Both differences are checked, so a topic missing from the page and a page row for a removed
    // topic both fail.
    const QSet<QString> ids(published.keyBegin(), published.keyEnd());
    if (const QStringList missing = Sorted(ids - documented); !missing.isEmpty())
        faults << QStringLiteral("missing from the table: ") + missing.join(QStringLiteral(", "));
    if (const QStringList extra = Sorted(documented - ids); !extra.isEmpty())
        faults << QStringLiteral("in the table, not published: ") +
                      extra.join(QStringLiteral(", "));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

void TestTopicTable::idsAreUniqueAscii() {
    QObject owner; // the points' owner: they go with it
    const TProcessImage image(&owner, {});
    // Unlike PublishedTopics this is a list, so an id given by two sources stays twice and the
    // loop below catches it; it covers only the sources gathered here.
    QStringList ids;
    for (const TTopic& topic : BridgeTopics(image))
        ids << topic.Id;
    for (const TFigure& figure : BurnerFigures())
        ids << figure.Topic.Id;
    for (const TOwnerFigure& figure : OwnerFigures(kAllPellets))
        ids << figure.Topic.Id;
    for (const TDiagnosticFigure& figure : DiagnosticFigures())
        ids << figure.Topic.Id;
    ids << CurrentAlarmTopic().Id << EventTopic().Id;

    // The id is a topic level and goes into unique ids and entity ids.
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-z0-9]+(_[a-z0-9]+)*")));
    QSet<QString> seen;
    // The form allows lower-case ASCII words joined by single underscores: pellets_idag matches,
    // Pellets, a__b, _a and pellets-idag do not.
    for (const QString& id : std::as_const(ids)) {
        QVERIFY2(form.match(id).hasMatch(), qPrintable(QStringLiteral("id '%1'").arg(id)));
        QVERIFY2(!seen.contains(id), qPrintable(QStringLiteral("id '%1' given twice").arg(id)));
        seen.insert(id);
    }
}

// The fields Home Assistant's MQTT discovery documents for each kind: a
// total for the energy dashboard (device class energy in kWh, a total that
// only grows), a weight, a daily meter that begins again at 0, a button
// (a command topic and its payload, no state), a problem sensor of 0 and 1.
void TestTopicTable::ownersFiguresAsHomeAssistantTakesThem_data() {
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QStringList>("fields"); // "key=value"; "key=" for a key that must be absent
    // The prefix assumes the bridge name "panna" that the test method sets; rows append the
    // topic's id.
    const QString state = QStringLiteral("state_topic=glodrik/panna/state/");
    QTest::newRow("energy") << "homeassistant/sensor/panna/energi/config"
                            << QStringList{"device_class=energy", "unit_of_measurement=kWh",
                                           "state_class=total_increasing", state + "energi"};
    QTest::newRow("pellets") << "homeassistant/sensor/panna/pellets/config"
                             << QStringList{"device_class=weight", "unit_of_measurement=kg",
                                            "state_class=total_increasing", state + "pellets"};
    QTest::newRow("pellets today") << "homeassistant/sensor/panna/pellets_idag/config"
                                   << QStringList{"device_class=weight", "unit_of_measurement=kg",
                                                  "state_class=total_increasing"};
    QTest::newRow("burning today") << "homeassistant/sensor/panna/brinntid_idag/config"
                                   << QStringList{"device_class=duration", "unit_of_measurement=h",
                                                  "state_class=total_increasing"};
    // An empty value after '=' means the key must be absent: a button has a command topic but no
    // state topic.
    QTest::newRow("button") << "homeassistant/button/panna/sotad/config"
                            << QStringList{"command_topic=glodrik/panna/set/sotad",
                                           "payload_press=PRESS", "state_topic=", "name=Sotad"};
    QTest::newRow("time to clean")
        << "homeassistant/binary_sensor/panna/dags_att_sota/config"
        << QStringList{"device_class=problem", "payload_on=1", "payload_off=0",
                       state + "dags_att_sota", "name=Dags att sota"};
    // The number's min, max and step are checked in the test method against the store's settings,
    // not through these fields.
    QTest::newRow("store") << "homeassistant/number/panna/forrad/config"
                           << QStringList{"command_topic=glodrik/panna/set/forrad",
                                          state + "forrad",
                                          "unit_of_measurement=kg",
                                          "device_class=weight",
                                          "mode=box",
                                          "name=Pellets i förrådet"};
    QTest::newRow("days left") << "homeassistant/sensor/panna/dagar_kvar/config"
                               << QStringList{"device_class=duration", "unit_of_measurement=d",
                                              "state_class=measurement"};
    QTest::newRow("low store") << "homeassistant/binary_sensor/panna/lite_pellets/config"
                               << QStringList{"device_class=problem", "payload_on=1",
                                              "name=Lite pellets"};
    QTest::newRow("event") << "homeassistant/event/panna/handelse/config"
                           << QStringList{state + "handelse", QString::fromUtf8("name=Händelse")};
    // The current alarm carries no state class, unit or entity category, so it is not a diagnostic
    // entity.
    QTest::newRow("current alarm")
        << "homeassistant/sensor/panna/aktuellt_larm/config"
        << QStringList{state + "aktuellt_larm",
                       "state_class=", "unit_of_measurement=", "entity_category="};
    QTest::newRow("replies a second")
        << "homeassistant/sensor/panna/svar_per_sekund/config"
        << QStringList{"entity_category=diagnostic", "state_class=measurement"};
    QTest::newRow("last reply") << "homeassistant/sensor/panna/senaste_svar/config"
                                << QStringList{"entity_category=diagnostic",
                                               "device_class=duration", "unit_of_measurement=s"};
    QTest::newRow("bridge version")
        << "homeassistant/sensor/panna/bryggans_version/config"
        << QStringList{"entity_category=diagnostic", "state_class=", "unit_of_measurement="};
    QTest::newRow("controller version")
        << "homeassistant/sensor/panna/version/config"
        << QStringList{"entity_category=diagnostic", "state_class="};
    QTest::newRow("archive") << "homeassistant/sensor/panna/arkiv/config"
                             << QStringList{"entity_category=diagnostic", "state_class="};
}

void TestTopicTable::ownersFiguresAsHomeAssistantTakesThem() {
    QFETCH(QString, topic);
    QFETCH(QStringList, fields);
    QObject owner;
    const TProcessImage image(&owner, {});
    TBridgeConfig config;
    config.Mqtt.Name = QStringLiteral("panna");
    config.Pellets = kAllPellets;
    QList<TFigureTopic> figures;
    for (const TOwnerFigure& figure : OwnerFigures(config.Pellets))
        figures << figure.Topic;
    for (const TDiagnosticFigure& figure : DiagnosticFigures())
        figures << figure.Topic;
    // The figures given to DiscoveryMessages; BridgeTopics supplies the process-image topics
    // separately.
    figures << CurrentAlarmTopic() << EventTopic() << TArchiveHealth::Topic();
    QJsonObject entity;
    // Payloads are matched by their discovery topic; if two had the same one, the last would be
    // kept.
    for (const auto& [name, payload] :
         DiscoveryMessages(config, BridgeTopics(image), figures, QStringLiteral("1.07")))
        if (name == topic)
            entity = QJsonDocument::fromJson(payload).object();
    QVERIFY2(!entity.isEmpty(), qPrintable(topic));
    // The unique id is the bridge name and the fourth topic level:
    // homeassistant/sensor/panna/energi/config gives panna_energi.
    QCOMPARE(entity.value(QStringLiteral("unique_id")).toString(),
             QStringLiteral("panna_") + topic.section(u'/', 3, 3));
    QCOMPARE(entity.value(QStringLiteral("availability_topic")).toString(),
             QStringLiteral("glodrik/panna/availability"));
    // An event entity lists every kind of event.
    if (topic.contains(QStringLiteral("/event/"))) {
        const QJsonArray types = entity.value(QStringLiteral("event_types")).toArray();
        // The size must equal EventKinds::All and the six named kinds must be among them, so a
        // kind added to one but not the other fails.
        QCOMPARE(types.size(), EventKinds::All().size());
        for (const char* kind : {"alarm_lit", "alarm_cleared", "failed_start", "flame_lost",
                                 "line_lost", "controller_silent"})
            QVERIFY2(types.contains(QString::fromLatin1(kind)), kind);
    }
    // A number's range is the store's.
    if (topic.contains(QStringLiteral("/number/"))) {
        QCOMPARE(entity.value(QStringLiteral("min")).toDouble(), 0.0);
        QCOMPARE(entity.value(QStringLiteral("max")).toDouble(), kAllPellets.StoreMaxKg);
        QCOMPARE(entity.value(QStringLiteral("step")).toDouble(), 1.0);
    }
    for (const QString& field : std::as_const(fields)) {
        const QString key = field.section(u'=', 0, 0);
        // Everything after the first '=' is the value, so a value that itself holds '=' stays
        // whole.
        const QString value = field.section(u'=', 1);
        if (value.isEmpty())
            QVERIFY2(!entity.contains(key), qPrintable(key));
        else
            QCOMPARE(entity.value(key).toString(), value);
    }
}

void TestTopicTable::slugs_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("slug");

    const auto row = [](const char* name, const char* slug) {
        // QTest needs a non-empty row name, so the empty input gets a descriptive one.
        QTest::newRow(*name ? name : "an empty name")
            << QString::fromUtf8(name) << QString::fromUtf8(slug);
    };
    row("Pellets Slut", "pellets_slut");
    row("IngenLågaDet.", "ingenlagadet");
    row("K-Värde Nämnare", "k_varde_namnare");
    row("RökgasFläkt", "rokgasflakt");
    // Runs of spaces and hyphens become one underscore and the ends are trimmed, as this row
    // expects.
    row("  a--b  ", "a_b");
    row("", "");
    row("Spjäll", "spjall");
    row("Å Ä Ö", "a_a_o");
}

void TestTopicTable::slugs() {
    QFETCH(QString, name);
    QFETCH(QString, slug);
    QCOMPARE(TopicSlug(name), slug);
}

void TestTopicTable::writableOnlyParametersNotCounter() {
    QObject owner; // the points' owner: they go with it
    const TProcessImage image(&owner, {});
    const QList<TTopic> topics = BridgeTopics(image);
    QHash<QString, const TTopic*> byId;
    // Pointers into topics, valid only while that list lives in this function.
    for (const TTopic& topic : topics)
        byId.insert(topic.Id, &topic);

    // Every parameter of a parameter file may be written, but the counter.
    QSet<QString> parameters;
    for (const ParameterKey& key : ParameterKeys()) {
        // A topic id is expected to be the parameter key lower-cased, read as Latin-1.
        const QString id = QString::fromLatin1(key.Key).toLower();
        parameters.insert(id);
        const TTopic* topic = byId.value(id);
        QVERIFY2(topic, qPrintable(QStringLiteral("no topic '%1'").arg(id)));
        // Each parameter-file key must be writable, except drifttid, which must not be.
        QVERIFY2(topic->MayBeWritten() == (id != QStringLiteral("drifttid")), qPrintable(id));
    }
    // Nothing else: no bit, alarm, measured value or the version.
    for (const TTopic& topic : topics)
        if (!parameters.contains(topic.Id))
            QVERIFY2(!topic.MayBeWritten(), qPrintable(topic.Id));

    // [write] accepts the names of exactly these, so no allowed write is
    // refused for good nor a refused one offered to Home Assistant.
    for (const TTopic& topic : topics) {
        // A minimal config with one [write] range per topic name; ParseBridgeConfig throws
        // TBridgeConfigError when it refuses the name.
        const QByteArray text =
            "[serial]\nport = COM1\n[write]\n" + topic.Name.toUtf8() + " = 0..1\n";
        bool accepted = true;
        try {
            ParseBridgeConfig(text, QStringLiteral("test.conf"));
        } catch (const TBridgeConfigError&) {
            accepted = false;
        }
        // Both directions must hold: every writable topic is accepted and every other topic's name
        // is refused.
        QVERIFY2(
            accepted == topic.MayBeWritten(),
            qPrintable(QStringLiteral("[write] %1 the name of '%2'")
                           .arg(accepted ? QStringLiteral("accepts") : QStringLiteral("refuses"),
                                topic.Id)));
    }
}
