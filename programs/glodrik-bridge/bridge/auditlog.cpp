#include "auditlog.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

TAuditLog::TAuditLog(const QString& folder, qint64 maxBytes, std::chrono::milliseconds minute)
    : FFile(QDir(folder).filePath(QStringLiteral("audit.log"))), FMaxBytes(maxBytes) {
    OnError = [](const QString& text) {
        std::fprintf(stderr, "glodrik-bridge: %s\n", text.toUtf8().constData());
        std::fflush(stderr);
    };
    FMinute.setSingleShot(true);
    FMinute.setInterval(minute);
    FMinute.callOnTimeout([this] { EndMinute(); });
}

TAuditLog::~TAuditLog() {
    EndMinute();
}

void TAuditLog::Append(const QString& line, bool wentOut) {
    if (!FMinute.isActive()) {
        FCommands = 0;
        FMinute.start();
    }
    if (++FCommands > kCommandsPerMinute && !wentOut) {
        ++FLeftOut;
        return;
    }
    Write(line, wentOut);
}

void TAuditLog::EndMinute() {
    FMinute.stop();
    if (FLeftOut > 0)
        Write(QStringLiteral("%1 commands left out of the audit (refused or unchanged)")
                  .arg(FLeftOut),
              false);
    FLeftOut = 0;
    FCommands = 0;
}

QString TAuditLog::Escaped(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph: {
            const bool basic = c <= 0xFFFF;
            escaped += (basic ? QStringLiteral("\\u") : QStringLiteral("\\U")) +
                       QString::number(uint(c), 16).toUpper().rightJustified(basic ? 4 : 8, u'0');
            break;
        }
        default:
            if (c == u'\\')
                escaped += QStringLiteral("\\\\");
            else
                escaped += QString::fromUcs4(&c, 1);
        }
    }
    return escaped;
}

void TAuditLog::Write(const QString& line, bool sync) {
    const QByteArray text = Escaped(line).toUtf8();
    std::fprintf(stderr, "audit: %s\n", text.constData());
    std::fflush(stderr);
    const QByteArray row =
        QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() + ' ' + text + '\n';
    if (!Open())
        return;
    if (FFile.size() > 0 && FFile.size() + row.size() > FMaxBytes) {
        Rotate();
        if (!Open())
            return;
    }
    if (FFile.write(row) != row.size()) {
        Failed(FFile.errorString());
        // What was written of it, if anything, is no line: the next begins afresh.
        FFile.close();
        return;
    }
    if (sync && ::fdatasync(FFile.handle()) != 0) {
        Failed(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    if (FFailing)
        OnError(QStringLiteral("%1 written again").arg(FFile.fileName()));
    FFailing = false;
}

bool TAuditLog::Open() {
    if (FFile.isOpen())
        return true;
    QDir().mkpath(QFileInfo(FFile).absolutePath());
    if (FFile.open(QIODevice::Append | QIODevice::WriteOnly | QIODevice::Unbuffered))
        return true;
    Failed(FFile.errorString());
    return false;
}

void TAuditLog::Rotate() {
    FFile.close();
    const QString old = FFile.fileName() + QStringLiteral(".1");
    QFile::remove(old);
    if (!QFile::rename(FFile.fileName(), old))
        // Rather no audit of the past than a disk filled: begin afresh.
        QFile::remove(FFile.fileName());
}

void TAuditLog::Failed(const QString& what) {
    // The standard error has the line anyway.
    if (!FFailing && OnError)
        OnError(QStringLiteral("cannot write %1: %2").arg(FFile.fileName(), what));
    FFailing = true;
}
