// Commands of any id and payload, retained or not, given to the bridge's
// remote writes. Every command gets exactly one result, in JSON with "ok",
// "value" and "reason"; only a parameter [write] allows is ever written, and
// only with a payload that is a plain number within its bounds, not retained.

#include "bridgeconfig.h"
#include "frames.h"
#include "fuzzsupport.h"
#include "parameterkeys.h"
#include "remotewrites.h"
#include "tprocessimage.h"
#include "tzuio.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartFuzzApplication();
    return 0;
}

namespace {

struct CommandFuzz {
    QObject owner; // the points' owner: they go with it
    TProcessImage image{&owner, [](TZuIO* point) { RequestWrite(*point); }};
    TBridgeConfig config;
    QList<TTopic> topics = BridgeTopics(image);
    QDateTime now{QDate(2026, 12, 13), QTime(12, 0)};
    int results = 0;
    QJsonObject last;
    std::unique_ptr<TRemoteWrites> writes;

    CommandFuzz() {
        config.Write.Bounds = {{QStringLiteral("TempSet"), 50, 85},
                               {QStringLiteral("T1"), 1, 90},
                               {QStringLiteral("Integrator"), -100, 100},
                               {QStringLiteral("DriftTid"), 0, 65535}};
        config.Write.MaxPerHour = 3600;
        writes = std::make_unique<TRemoteWrites>(
            config, topics,
            [this](const QString&, const QByteArray& json) {
                ++results;
                QJsonParseError error;
                last = QJsonDocument::fromJson(json, &error).object();
                FUZZ_CHECK(error.error == QJsonParseError::NoError);
                FUZZ_CHECK(last.value(QStringLiteral("ok")).isBool());
                FUZZ_CHECK(last.value(QStringLiteral("reason")).isString());
                FUZZ_CHECK(last.contains(QStringLiteral("value")));
            },
            [](const QString&, bool) {}, [this] { return now; });
        writes->Answering = [] { return true; };
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    static CommandFuzz fuzz;
    const bool retained = data[1] & 1;
    // Mostly the ids there are, sometimes any text.
    QString id;
    const QByteArray rest(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
    QByteArray payload = rest;
    if (data[0] < 250) {
        id = fuzz.topics[data[0] % fuzz.topics.size()].Id;
    } else {
        const qsizetype split = rest.indexOf('\0');
        id = QString::fromUtf8(split < 0 ? rest : rest.left(split));
        payload = split < 0 ? QByteArray() : rest.mid(split + 1);
    }
    fuzz.now = fuzz.now.addSecs(11);
    const int before = fuzz.results;
    fuzz.writes->Command(id, payload, retained);

    TZuIO* written = nullptr;
    for (TZuIO* point : fuzz.image.Points())
        if (point->WriteRequest) {
            FUZZ_CHECK(!written); // one command writes one point at most
            written = point;
        }
    if (!written) {
        FUZZ_CHECK(fuzz.results == before + 1);
        return 0;
    }
    FUZZ_CHECK(fuzz.results == before);
    FUZZ_CHECK(!retained);
    const TTopic* topic = nullptr;
    for (const TTopic& one : fuzz.topics)
        if (one.Id == id)
            topic = &one;
    FUZZ_CHECK(topic && topic->Point == written && topic->MayBeWritten());
    const TWriteBound* bound = fuzz.config.WriteBound(QString::fromUtf8(topic->Parameter->Key));
    FUZZ_CHECK(bound);
    static const QRegularExpression plain(
        QRegularExpression::anchoredPattern(QStringLiteral("-?[0-9]+(\\.[0-9]+)?")));
    FUZZ_CHECK(plain.match(QString::fromLatin1(payload)).hasMatch());
    const double value = payload.toDouble();
    FUZZ_CHECK(value >= bound->Min && value <= bound->Max);
    // The controller answers and is read back: the one result follows.
    written->WriteRequest = false;
    fuzz.writes->WriteAnswered(*written);
    fuzz.writes->Read(*written);
    FUZZ_CHECK(fuzz.results == before + 1);
    FUZZ_CHECK(fuzz.last.value(QStringLiteral("ok")).toBool());
    return 0;
}
