#include "auditlog.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

TAuditLog::TAuditLog(const QString& folder)
    : FFile(QDir(folder).filePath(QStringLiteral("audit.log"))) {}

void TAuditLog::Append(const QString& line) {
    const QByteArray text = line.toUtf8();
    std::fprintf(stderr, "audit: %s\n", text.constData());
    std::fflush(stderr);
    if (!FFile.isOpen()) {
        QDir().mkpath(QFileInfo(FFile).absolutePath());
        // A failure is told on the standard error, which has the line anyway.
        if (!FFile.open(QIODevice::Append | QIODevice::WriteOnly)) {
            std::fprintf(stderr, "glodrik-bridge: cannot write %s: %s\n",
                         qPrintable(FFile.fileName()), qPrintable(FFile.errorString()));
            return;
        }
    }
    const QByteArray stamped =
        QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() + ' ' + text + '\n';
    FFile.write(stamped);
    FFile.flush();
    ::fdatasync(FFile.handle());
}
