#include "writeevents.h"

namespace {

constexpr const char* kSourceNames[] = {"inmatning", "lampa", "parameterfil", "återställning"};
constexpr const char* kDifferedPrefix = " – svaret blev ";

} // namespace

QString WriteSourceName(TWriteSource source) {
    return QString::fromUtf8(kSourceNames[int(source)]);
}

QString ReplyDifferedSuffix(const QString& answeredText) {
    return QString::fromUtf8(kDifferedPrefix) + answeredText;
}

bool TellsReplyDiffered(QStringView text) {
    return text.contains(QString::fromUtf8(kDifferedPrefix));
}

void TWriteEvents::Written(const QString& caption, const QString& oldText,
                           const QString& newText, TWriteSource source) {
    const auto pending = FPending.find(caption);
    if (pending == FPending.end()) {
        FPending.insert(caption, {oldText, newText, source});
        return;
    }
    pending->Asked = newText;
    pending->Source = source;
}

void TWriteEvents::Answered(const QDateTime& when, const QString& caption,
                            const QString& answeredText) {
    const auto pending = FPending.constFind(caption);
    if (pending == FPending.constEnd())
        return;
    QString text = QString::fromUtf8("%1: %2 → %3 (%4)")
                       .arg(caption, pending->Old, pending->Asked, WriteSourceName(pending->Source));
    const bool differed = pending->Asked != answeredText;
    if (differed)
        text += ReplyDifferedSuffix(answeredText);
    FHistory.Add(when, TEventType::Skrivning, text, differed);
    FPending.erase(pending);
}
