/*
 * Each line is written to the standard error and then appended to the log file. Write opens that
 * file on first use, creating its folder. Append counts refused commands per minute; once past the
 * limit they are only counted, and the count is written when the next minute begins.
 */
#include "auditlog.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

TAuditLog::TAuditLog(const QString& folder)
    : FFile(QDir(folder).filePath(QStringLiteral("audit.log"))) {}

void TAuditLog::Append(const QString& line, bool carriedOut) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // A minute starts at the first line after the last minute ended, not on the clock's minute. So
    // the left-out count is written only when a later line arrives.
    if (!FMinute.isValid() || FMinute.secsTo(now) >= 60) {
        if (FLeftOut > 0)
            Write(QStringLiteral("%1 refused commands left out of the audit").arg(FLeftOut), false);
        FMinute = now;
        FRefusals = 0;
        FLeftOut = 0;
    }
    // Only refusals are counted. With kRefusalsPerMinute at 60, the 61st refusal in a minute is
    // the first one left out.
    if (!carriedOut && ++FRefusals > kRefusalsPerMinute) {
        ++FLeftOut;
        return;
    }
    Write(line, carriedOut);
}

void TAuditLog::Write(const QString& line, bool sync) {
    const QByteArray text = line.toUtf8();
    std::fprintf(stderr, "audit: %s\n", text.constData());
    std::fflush(stderr);
    if (!FFile.isOpen()) {
        QDir().mkpath(QFileInfo(FFile).absolutePath());
        // A failure is told on the standard error, which has the line anyway.
        if (!FFile.open(QIODevice::Append | QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            std::fprintf(stderr, "glodrik-bridge: cannot write %s: %s\n",
                         qPrintable(FFile.fileName()), qPrintable(FFile.errorString()));
            return;
        }
    }
    FFile.write(QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() + ' ' + text + '\n');
    // Only carried-out commands are forced to the disk; refusals and the left-out line wait for
    // the system's own writes.
    if (sync)
        ::fdatasync(FFile.handle());
}
