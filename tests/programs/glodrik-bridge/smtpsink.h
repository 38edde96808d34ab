#pragma once

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// An SMTP server of its own for a test (aiosmtpd, Debian's python3-aiosmtpd,
// on a free loopback port) that keeps every mail it gets in a maildir.
class TSmtpSink {
public:
    TSmtpSink();
    ~TSmtpSink();

    bool Started() const { return FStarted; }
    quint16 Port() const { return FPort; }
    // The mails received so far, oldest first.
    QList<QByteArray> Mails() const;
    // The subject of a mail, its encoded words decoded.
    static QString Subject(const QByteArray& mail);

private:
    QTemporaryDir FFolder;
    QProcess FServer;
    quint16 FPort = 0;
    bool FStarted = false;
};
