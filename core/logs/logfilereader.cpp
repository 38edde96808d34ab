#include "logfilereader.h"

#include "ansitext.h"

#include <stdexcept>

namespace {

const QByteArray kByteOrderMark("\xEF\xBB\xBF");

[[noreturn]] void Fail(const QString& message) {
    throw std::runtime_error(message.toStdString());
}

} // namespace

TLogFileReader::TLogFileReader(const QString& path, const LogLayout& layout, const QLocale& locale)
    : FPath(path), FFile(path), FLayout(layout), FLocale(locale), FSigns(locale),
      FValues(size_t(layout.SeriesCount())) {
    RequireRegularFile(path);
    if (!FFile.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("Cannot open file %1").arg(path));
    FSize = FFile.size();
    // The mark of a UTF-8 text, which some editors put first, is no part of
    // the first line.
    const QByteArray start = FFile.peek(kByteOrderMark.size());
    if (start == kByteOrderMark) {
        FFile.skip(kByteOrderMark.size());
        FBytesRead = kByteOrderMark.size();
    }
}

void TLogFileReader::ReadAll() {
    while (!AtEnd())
        Step(1 << 20);
}

void TLogFileReader::Step(qint64 bytes) {
    if (FAtEnd)
        return;
    const QByteArray block = FFile.read(std::max<qint64>(bytes, 1));
    if (FFile.error() != QFileDevice::NoError)
        Fail(QStringLiteral("Cannot open file %1").arg(FPath));
    if (block.isEmpty()) {
        End();
        return;
    }
    FBytesRead += block.size();
    qsizetype start = 0;
    const qsizetype size = block.size();
    if (FAfterCr && block.front() == '\n')
        start = 1;
    FAfterCr = false;
    for (qsizetype i = start; i < size; ++i) {
        const char c = block[i];
        if (c != '\r' && c != '\n' && c != '\0')
            continue;
        if (c == '\0') {
            // A zero byte ends the text: what stands before it is the last line.
            FPartLine += QByteArrayView(block).sliced(start, i - start);
            if (!FPartLine.isEmpty() && !SkipUnendedLastLine)
                Interpret(FPartLine);
            FPartLine.clear();
            FAtEnd = true;
            return;
        }
        if (FPartLine.isEmpty()) {
            Interpret(QByteArrayView(block).sliced(start, i - start));
        } else {
            FPartLine += QByteArrayView(block).sliced(start, i - start);
            Interpret(FPartLine);
            FPartLine.clear();
        }
        if (c == '\r') {
            if (i + 1 < size && block[i + 1] == '\n')
                ++i;
            else if (i + 1 == size)
                FAfterCr = true;
        }
        start = i + 1;
    }
    FPartLine += QByteArrayView(block).sliced(start);
    if (FPartLine.size() > kMaxLineBytes)
        LineTooLong();
}

void TLogFileReader::LineTooLong() const {
    Fail(QString::fromUtf8("Rad %1 i %2 är längre än %3 tecken: ingen loggfil har så långa rader.")
             .arg(FLines + 1)
             .arg(FPath)
             .arg(kMaxLineBytes));
}

void TLogFileReader::End() {
    // The last line without a line end still counts, unless it was cut off.
    if (!FPartLine.isEmpty() && !SkipUnendedLastLine)
        Interpret(FPartLine);
    FPartLine.clear();
    FAtEnd = true;
}

void TLogFileReader::Interpret(QByteArrayView line) {
    if (line.size() > kMaxLineBytes)
        LineTooLong();
    ++FLines;
    const QString text = FromAnsi(line);
    InterpretLogLine(
        text, FLayout, [this](qsizetype k, double value) { FValues[size_t(k)].Append(value); },
        [this](const QString& memo) { FMemoLines << memo; }, FSigns);
    FRows += !text.isEmpty() && !text.startsWith(u'!') && !text.startsWith(u'#');
    if (!FVersion && text.startsWith(LogVersionTag()))
        FVersion = text.sliced(LogVersionTag().size()).trimmed();
    if (ReadEvents && text.startsWith(u'!'))
        TakeEventLine(text, FEvents, FLocale);
}
