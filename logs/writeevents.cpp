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

void TWriteEvents::Written(const QDateTime& when, const QString& caption, const QString& oldText,
                           const QString& newText, TWriteSource source) {
    const QString text = QString::fromUtf8("%1: %2 → %3 (%4)")
                             .arg(caption, oldText, newText, WriteSourceName(source));
    FPending.insert(caption, {FHistory.Add(when, TEventType::Skrivning, text), text, newText});
}

void TWriteEvents::Answered(const QString& caption, const QString& answeredText) {
    const auto pending = FPending.constFind(caption);
    if (pending == FPending.constEnd())
        return;
    if (pending->Asked != answeredText)
        FHistory.Amend(pending->Id, pending->Text + ReplyDifferedSuffix(answeredText), true);
    FPending.erase(pending);
}
