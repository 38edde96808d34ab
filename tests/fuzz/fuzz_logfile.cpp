// Log files of any content read into the two logs. Reading never crashes;
// a bad field stops it with the platform's message. What was read, saved
// by the saver under a header that carries a controller text of any
// content, and read again, gives the same series and free text (control
// characters written as '?'); a second save gives the same bytes as the
// first. The block reader reads any file as the line reader does.

#include "ansitext.h"
#include "fuzzsupport.h"
#include "logfile.h"
#include "logfilereader.h"
#include "logseries.h"
#include "tprocessimage.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace {

struct Log {
    explicit Log(int series) {
        for (int i = 0; i < series; ++i)
            Series << &Logs.Add(QString::number(i));
    }
    void Clear() {
        for (TLogSeries* one : Series)
            one->Clear();
        Memo.clear();
    }
    // Reads lines as the window does; false when a field stopped it.
    bool Read(const QStringList& lines, bool temperature, const QLocale& locale) {
        try {
            for (const QString& line : lines)
                (temperature ? ReadTempLoggLine : ReadStateLoggLine)(
                    line, Series, [this](const QString& memo) { Memo << memo; }, locale);
        } catch (const std::runtime_error& error) {
            FUZZ_CHECK(QString::fromUtf8(error.what())
                           .endsWith(QStringLiteral("' is not a valid floating point value")));
            return false;
        }
        return true;
    }
    QList<QList<double>> Columns() const {
        QList<QList<double>> columns;
        for (const TLogSeries* one : Series) {
            QList<double> column;
            for (int i = 0; i < one->Count(); ++i)
                column << one->YValue(i);
            columns << column;
        }
        return columns;
    }
    TLogSeriesList Logs;
    QList<TLogSeries*> Series;
    QStringList Memo;
};

// The block reader, given the same bytes in a file, reads what the line
// reader read, or fails where it failed.
void CheckBlockReader(QByteArrayView bytes, bool temperature, const QLocale& locale, const Log& log,
                      bool whole) {
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("fuzz.Log"));
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly) &&
                   file.write(bytes.data(), bytes.size()) == bytes.size());
    }
    TLogFileReader reader(path, temperature ? kTempLogLayout : kStateLogLayout, locale);
    bool read = true;
    try {
        while (!reader.AtEnd())
            reader.Step(7); // blocks that cut lines and CR LF anywhere
    } catch (const std::runtime_error&) {
        read = false;
    }
    // A line beyond the reader's bound is refused; the line reader takes it.
    if (!read && bytes.size() > TLogFileReader::kMaxLineBytes)
        return;
    FUZZ_CHECK(read == whole);
    FUZZ_CHECK(reader.MemoLines() == log.Memo);
    for (qsizetype s = 0; s < log.Series.size(); ++s) {
        const TSeriesData& values = reader.Values()[size_t(s)];
        FUZZ_CHECK(values.Count() == log.Series[s]->Count());
        for (qsizetype i = 0; i < values.Count(); ++i)
            FUZZ_CHECK(values.Y(i) == log.Series[s]->YValue(int(i)) ||
                       (std::isnan(values.Y(i)) && std::isnan(log.Series[s]->YValue(int(i)))));
    }
}

bool Same(double a, double b) {
    return a == b || std::fabs(a - b) <= std::fabs(a) * 1e-14;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartFuzzApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    static Log temperature(4);
    static Log sequence(6);
    const bool isTemperature = data[0] & 2;
    Log& log = isTemperature ? temperature : sequence;
    const QLocale locale = FuzzLocale(data[0]);
    // A controller text of up to 31 bytes, then the file.
    const size_t versionSize = std::min<size_t>(data[1] & 31, size - 2);
    const QString version = FromAnsi(QByteArrayView(data + 2, qsizetype(versionSize)));
    const QByteArrayView file(data + 2 + versionSize, qsizetype(size - 2 - versionSize));
    log.Clear();
    const bool whole = log.Read(SplitLogLines(file), isTemperature, locale);
    CheckBlockReader(file, isTemperature, locale, log, whole);

    // Save what was read (rows up to the shortest series) and read it back.
    const QStringList header = {QStringLiteral("!;Datum:x"),
                                QStringLiteral("!;Kolvo Version:") + version,
                                QStringLiteral("![Parametrar]")};
    const QStringList first = LogFileLines(header, log.Memo, log.Series, locale);
    QList<QList<double>> written = log.Columns();
    qsizetype rows = written.isEmpty() ? 0 : written[0].size();
    for (const QList<double>& column : written)
        rows = std::min(rows, column.size());
    for (QList<double>& column : written)
        column.resize(rows);
    QStringList memo = log.Memo;
    for (QString& line : memo)
        for (QChar& c : line)
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                c = u'?';
    log.Clear();
    const QByteArray firstBytes = LogFileText(first);
    const QStringList firstLines = SplitLogLines(firstBytes);
    FUZZ_CHECK(firstLines.size() == first.size()); // no text ended or split a line
    FUZZ_CHECK(log.Read(firstLines, isTemperature, locale));
    FUZZ_CHECK(log.Memo == memo);
    const QList<QList<double>> read = log.Columns();
    FUZZ_CHECK(read.size() == written.size());
    for (qsizetype s = 0; s < read.size(); ++s) {
        FUZZ_CHECK(read[s].size() == rows);
        for (qsizetype i = 0; i < rows; ++i)
            FUZZ_CHECK(Same(written[s][i], read[s][i]));
    }
    FUZZ_CHECK(LogFileText(LogFileLines(header, log.Memo, log.Series, locale)) == firstBytes);
    return 0;
}
