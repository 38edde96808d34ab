// Reading .Log files of 1 000, 100 000, 1 000 000 and 10 000 000 rows: the
// time, the memory the process took at its peak and what it holds after,
// against the bytes the samples take. Each size is read in a process of its
// own (this program started again), so that each peak is that size's alone.
// The whole-file reading that the window used before (all lines in memory,
// then row by row into the chart) is measured beside it up to 1 000 000 rows.
//
//   build/bench/logreadbench [largest rows, default 10000000]
//   build/bench/logreadbench --archive [days, default 31]
//
// --archive reads a span of the bridge's day files (a row every second of
// every day, both logs' series and the clock time) as one log: the time
// and the memory, in a process of its own. Goal: a month in at most 2 s.
//
// Goal: the memory at the peak stays near the samples held; the window
// stays responsive, which the read in steps gives (a step is 256 KiB).

#include "archivereader.h"
#include "benchsupport.h"
#include "dayfiles.h"
#include "logfile.h"
#include "logfilereader.h"
#include "logseries.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// "VmHWM" (the peak) or "VmRSS" (now) of this process, in KiB.
long StatusKiB(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field)) + 1).trimmed().split(' ').constFirst().toLong();
    return 0;
}

// A .Log as Glodrik writes it: the header, then rows of four values.
void WriteLog(const QString& path, qint64 rows) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        std::exit(1);
    QByteArray block = "!;Datum:2026-12-13 12:00:00\r\n!;Kolvo Version:2.31\r\n![Parametrar]\r\n";
    for (qint64 i = 0; i < rows; ++i) {
        block += QByteArray::number(600 + i % 97) + ';' + QByteArray::number(30 + i % 7) + ';' +
                 QByteArray::number(int(i % 2400) - 1200) + ';' + QByteArray::number(i % 100) +
                 "\r\n";
        if (block.size() > (1 << 20)) {
            file.write(block);
            block.clear();
        }
    }
    file.write(block);
}

// One size, in this process: prints "rows seconds peakKiB heldKiB valuesKiB".
int ReadOne(const QString& kind, qint64 rows) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bench.Log"));
    WriteLog(path, rows);
    TLogSeriesList logs;
    QList<TLogSeries*> series;
    for (const char* title : kTempLogLayout.SeriesTitles)
        series << &logs.Add(QString::fromUtf8(title));
    const long before = StatusKiB("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    qint64 bytes = 0;
    if (kind == QLatin1String("steps")) {
        TLogFileReader reader(path, kTempLogLayout, QLocale::c());
        while (!reader.AtEnd())
            reader.Step(256 * 1024);
        for (qsizetype k = 0; k < series.size(); ++k) {
            bytes += reader.Values()[size_t(k)].Count() * 2; // whole numbers: two bytes each
            series[k]->TakeValues(std::move(reader.Values()[size_t(k)]));
        }
    } else {
        for (const QString& line : ReadLogFileLines(path))
            ReadTempLoggLine(
                line, series, [](const QString&) {}, QLocale::c());
        for (const TLogSeries* one : series)
            bytes += qint64(one->Count()) * 2;
    }
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (series.constFirst()->Count() != rows)
        return 1;
    std::printf("%lld %.3f %ld %ld %lld\n", static_cast<long long>(rows), seconds,
                StatusKiB("VmHWM:") - before, StatusKiB("VmRSS:") - before,
                static_cast<long long>(bytes / 1024));
    return 0;
}

// `days` day files from 2026-11-01 on as the bridge writes them, a row a
// second; then read as one log, in steps: prints the figures.
int ReadArchive(int days) {
    QTemporaryDir folder;
    const QDate first(2026, 11, 1);
    const qint64 bytes = WriteDayFiles(folder.path(), first, days);
    if (bytes < 0)
        return 1;
    const long before = StatusKiB("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    TArchiveReader reader(folder.path(), first, first.addDays(days - 1));
    while (!reader.AtEnd())
        reader.Step(256 * 1024);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    std::printf("logreadbench: %d days of files (%.0f MiB, %lld rows, %lld events) read as one log "
                "in steps\n",
                days, double(bytes) / (1024 * 1024), static_cast<long long>(reader.Rows()),
                static_cast<long long>(reader.Events().size()));
    std::printf("  %.2f s (goal: a month in at most 2 s), peak %.1f MiB, held %.1f MiB\n", seconds,
                double(StatusKiB("VmHWM:") - before) / 1024,
                double(StatusKiB("VmRSS:") - before) / 1024);
    return reader.Rows() == qint64(days) * 86400 &&
                   reader.Events().size() == qsizetype(days) * kDayFileEvents
               ? 0
               : 1;
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir runtime;
    PrepareBenchEnvironment(runtime.path());
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() >= 2 && arguments[1] == QLatin1String("--archive"))
        return ReadArchive(arguments.size() > 2 ? arguments[2].toInt() : 31);
    if (arguments.size() == 4 && arguments[1] == QLatin1String("--one"))
        return ReadOne(arguments[2], arguments[3].toLongLong());
    const qint64 largest = arguments.size() > 1 ? arguments[1].toLongLong() : 10'000'000;
    std::printf("logreadbench: a .Log of four series read whole, each size in a process of its "
                "own\n");
    std::printf("  %10s  %-28s  %10s  %12s  %12s  %12s\n", "rows", "reading", "seconds", "peak MiB",
                "held MiB", "values MiB");
    for (qint64 rows = 1000; rows <= largest; rows *= rows < 100'000 ? 100 : 10) {
        for (const QString& kind : {QStringLiteral("steps"), QStringLiteral("whole")}) {
            if (kind == QLatin1String("whole") && rows > 1'000'000)
                continue; // minutes and a gigabyte: the fault this reading mends
            QProcess one;
            one.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            one.start(application.applicationFilePath(),
                      {QStringLiteral("--one"), kind, QString::number(rows)});
            if (!one.waitForFinished(-1) || one.exitCode() != 0) {
                std::printf("  %10lld  %s failed\n", static_cast<long long>(rows),
                            qPrintable(kind));
                continue;
            }
            const QList<QByteArray> figures = one.readAllStandardOutput().trimmed().split(' ');
            if (figures.size() != 5)
                continue;
            std::printf("  %10lld  %-28s  %10.2f  %12.1f  %12.1f  %12.1f\n",
                        static_cast<long long>(rows),
                        kind == QLatin1String("steps") ? "in steps (now)" : "whole file (before)",
                        figures[1].toDouble(), figures[2].toDouble() / 1024,
                        figures[3].toDouble() / 1024, figures[4].toDouble() / 1024);
        }
    }
    return 0;
}
