#pragma once

#include <QList>
#include <QString>

struct ParameterKey;
class TProcessImage;
class TZuBit;
class TZuIO;

// Everything the bridge publishes about the controller, one entry per
// state topic "<prefix>/<name>/state/<Id>", and how Home Assistant is to
// show it. The ids are ASCII: a parameter's key in lower case, else the
// point's or bit's name folded to ASCII (å, ä to a, ö to o, any other
// character to "_"); an alarm bit is "larm_" and its caption so folded.
struct TTopic {
    enum class TKind {
        Value, // a number the point's box shows
        Text,  // the version
        Bit,   // an input, output or other bit: "0" or "1"
        Alarm, // a bit of the alarm register
    };
    QString Id;
    QString Name; // as the window names it
    TKind Kind = TKind::Value;
    TZuIO* Point = nullptr;
    const TZuBit* Bit = nullptr;             // for Bit and Alarm
    const ParameterKey* Parameter = nullptr; // a parameter of the key table
    QString Unit;
    QString DeviceClass;
    // May a command ever write it? Only a parameter that is not a counter;
    // outputs, bits, alarms and the counter never.
    bool MayBeWritten() const;
};

// Every topic, in the order of the point table, each point's bits after it.
QList<TTopic> BridgeTopics(const TProcessImage& image);

// A name folded to an ASCII id: lower case, å ä to a, ö to o, every run of
// other characters to one "_", none at either end.
QString TopicSlug(const QString& name);

// The value of a topic as the point's box shows it, with a point as the
// decimal separator; a bit "0" or "1"; the version as its text.
QString TopicValue(const TTopic& topic);
