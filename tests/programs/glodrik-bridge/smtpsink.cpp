#include "smtpsink.h"

#include "mosquittobroker.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>

TSmtpSink::TSmtpSink() {
    FPort = FreePort();
    const QString maildir = FFolder.filePath(QStringLiteral("mail"));
    FServer.setProcessChannelMode(QProcess::MergedChannels);
    // Debian's interpreter, where the package puts the module.
    FServer.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral("-m"), QStringLiteral("aiosmtpd"), QStringLiteral("-n"),
                   QStringLiteral("-l"), QStringLiteral("127.0.0.1:%1").arg(FPort),
                   QStringLiteral("-c"), QStringLiteral("aiosmtpd.handlers.Mailbox"), maildir});
    if (!FServer.waitForStarted(5000))
        return;
    for (QDeadlineTimer deadline(10000); !deadline.hasExpired(); QThread::msleep(50))
        if (Accepts(FPort)) {
            FStarted = true;
            return;
        }
}

TSmtpSink::~TSmtpSink() {
    FServer.kill();
    FServer.waitForFinished(3000);
}

QList<QByteArray> TSmtpSink::Mails() const {
    const QDir folder(FFolder.filePath(QStringLiteral("mail/new")));
    QFileInfoList files = folder.entryInfoList(QDir::Files);
    std::sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return a.lastModified() < b.lastModified();
    });
    QList<QByteArray> mails;
    for (const QFileInfo& info : files) {
        QFile file(info.filePath());
        if (file.open(QIODevice::ReadOnly))
            mails << file.readAll();
    }
    return mails;
}

QString TSmtpSink::Subject(const QByteArray& mail) {
    static const QRegularExpression subject(
        QStringLiteral("^Subject: =\\?UTF-8\\?B\\?([A-Za-z0-9+/=]+)\\?=\\r?$"),
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = subject.match(QString::fromLatin1(mail));
    if (!match.hasMatch())
        return {};
    return QString::fromUtf8(QByteArray::fromBase64(match.captured(1).toLatin1()));
}
