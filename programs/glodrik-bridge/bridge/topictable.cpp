/*
 * Turns the controller's process image into the list of topics the bridge publishes, and renders
 * each topic's current value as text. BridgeTopics walks the points in table order and gives each
 * point a topic of its own unless only its bits matter, then one topic for each named bit. Points
 * that are parameter keys take the key as name and id, and they add no bit topics. LooksOf
 * supplies the unit and device class of numeric points, TopicSlug makes the ASCII ids, and
 * TopicValue reads the live value through the point or bit a topic refers to.
 */
#include "topictable.h"

#include "alarmwatch.h"
#include "parameterkeys.h"
#include "tprocessimage.h"
#include "tzubit.h"
#include "tzuio.h"

#include <QHash>
#include <QLocale>

namespace {

// Points whose bits say all there is: the byte itself is not published.
bool BitsOnly(const QString& title) {
    // Membership is by exact title; a point listed here still gets a topic of its own when it is a
    // parameter key.
    static const QStringList titles{QStringLiteral("Inputs"), QStringLiteral("Out1"),
                                    QStringLiteral("Out2"), QStringLiteral("PortC"),
                                    QStringLiteral("LarmRegister")};
    return titles.contains(title);
}

struct TLooks {
    const char* Unit;
    const char* DeviceClass;
};

// Units as the window shows them beside the boxes, and Home Assistant's
// device classes, by point title.
TLooks LooksOf(const TZuIO& point) {
    static const QHash<QString, TLooks> looks{
        {QStringLiteral("Temperatur"), {"°C", "temperature"}},
        {QStringLiteral("EETempSet"), {"°C", "temperature"}},
        {QStringLiteral("EELarmTemp"), {"°C", "temperature"}},
        {QStringLiteral("Matning"), {"%", ""}},
        {QStringLiteral("EEReduceringsprocent"), {"%", ""}},
        {QStringLiteral("EEPulsKvotMax"), {"%", ""}},
        {QStringLiteral("EEPulsKvotMin"), {"%", ""}},
        {QStringLiteral("EEDriftTid"), {"min", "duration"}},
        {QStringLiteral("EEDriftGrans"), {"min", "duration"}},
        {QStringLiteral("EEMaxtid"), {"min", "duration"}},
    };
    // A title in the table wins over the scale rule, so a scaled point listed here keeps the unit
    // given here.
    if (const auto it = looks.constFind(point.Title()); it != looks.constEnd())
        return *it;
    // The timers and time parameters count in 65.536 ms steps, shown in seconds.
    if (point.Scale != 1.0)
        return {"s", "duration"};
    // Empty strings, which BridgeTopics copies into Unit and DeviceClass as they are.
    return {"", ""};
}

} // namespace

bool TTopic::MayBeWritten() const {
    // All three must hold: a point without a parameter key, a counter parameter or a Text topic is
    // never writable.
    return Parameter && !Parameter->Counter && Kind == TKind::Value;
}

QString TopicSlug(const QString& name) {
    QString slug;
    bool gap = false;
    // Lower case comes first, so Å, Ä and Ö also reach the folding below. Example: "Öppen Lucka 2"
    // gives "oppen_lucka_2".
    for (QChar c : name.toLower()) {
        if (c == u'å' || c == u'ä')
            c = u'a';
        else if (c == u'ö')
            c = u'o';
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) {
            // A gap is written only before the next kept character and only once something is
            // kept. Leading and trailing runs therefore leave nothing, and a run of several
            // characters leaves one '_'.
            if (gap && !slug.isEmpty())
                slug += u'_';
            slug += c;
            gap = false;
        } else {
            gap = true;
        }
    }
    return slug;
}

QList<TTopic> BridgeTopics(const TProcessImage& image) {
    // Maps each parameter's point back to its key, so the walk over the points can tell parameters
    // apart by pointer.
    QHash<const TZuIO*, const ParameterKey*> parameters;
    for (const ParameterKey& key : ParameterKeys())
        parameters.insert(&ParameterPoint(image, key), &key);
    QList<TTopic> topics;
    for (TZuIO* point : image.Points()) {
        const ParameterKey* parameter = parameters.value(point);
        // A point gets its own topic unless it is bits-only; a parameter point always gets one.
        if (!BitsOnly(point->Title()) || parameter) {
            TTopic topic;
            topic.Point = point;
            topic.Parameter = parameter;
            topic.Name = parameter ? QString::fromUtf8(parameter->Key) : point->Title();
            topic.Id =
                parameter ? QString::fromUtf8(parameter->Key).toLower() : TopicSlug(point->Title());
            if (point->Type() == IOType::sString) {
                topic.Kind = TTopic::TKind::Text;
            } else {
                const TLooks looks = LooksOf(*point);
                topic.Unit = QString::fromUtf8(looks.Unit);
                topic.DeviceClass = QString::fromUtf8(looks.DeviceClass);
            }
            topics.append(topic);
        }
        if (parameter)
            continue; // the alarm mask's bits have no names of their own
        const bool alarms = point->Title() == QStringLiteral("LarmRegister");
        QList<TZuBit*> bits;
        {
            // The bit list is copied under the lock and walked after the lock is released.
            TThreadList<TZuBit>::Locked locked(point->Bits);
            bits = *locked;
        }
        for (const TZuBit* bit : bits) {
            // Unnamed bits get no topic.
            if (bit->IOName().isEmpty())
                continue;
            TTopic topic;
            topic.Point = point;
            topic.Bit = bit;
            if (alarms) {
                // The two bits the controller does not use are left out.
                if (bit->Bit() >= 6)
                    continue;
                topic.Kind = TTopic::TKind::Alarm;
                topic.Name =
                    QStringLiteral("Larm: ") + QString::fromUtf8(kAlarmCaptions[bit->Bit()]);
                topic.Id = QStringLiteral("larm_") +
                           TopicSlug(QString::fromUtf8(kAlarmCaptions[bit->Bit()]));
                topic.DeviceClass = QStringLiteral("problem");
            } else {
                topic.Kind = TTopic::TKind::Bit;
                topic.Name = bit->IOName();
                topic.Id = TopicSlug(bit->IOName());
            }
            topics.append(topic);
        }
    }
    return topics;
}

QString TopicValue(const TTopic& topic) {
    switch (topic.Kind) {
    case TTopic::TKind::Text:
        return topic.Point->TextValue;
    case TTopic::TKind::Bit:
    case TTopic::TKind::Alarm:
        return topic.Bit->Value() ? QStringLiteral("1") : QStringLiteral("0");
    case TTopic::TKind::Value:
        break;
    }
    // Starts from the point's own display text, then turns the current locale's decimal separator
    // into '.'. Example: "21,5" under a comma locale becomes "21.5".
    QString text = topic.Point->ShownText(topic.Point->Value());
    return text.replace(QLocale().decimalPoint(), QStringLiteral("."));
}
