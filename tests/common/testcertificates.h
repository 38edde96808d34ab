#pragma once

// Certificates made with openssl for a test, in a temporary folder: an
// authority ("ca"), a server certificate it signed for 127.0.0.1 and
// localhost ("server"), a client certificate it signed ("client"), and a
// second authority ("other-ca") with a client certificate of its own
// ("stranger"). Each name has NAME.pem and NAME.key. Qt Core and Network.

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class TTestCertificates {
public:
    // Makes them all; false (with Error()) when openssl fails.
    bool Make() {
        return Authority(QStringLiteral("ca")) && Authority(QStringLiteral("other-ca")) &&
               Signed(QStringLiteral("server"), QStringLiteral("ca"),
                      QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost")) &&
               Signed(QStringLiteral("client"), QStringLiteral("ca"),
                      QStringLiteral("extendedKeyUsage=clientAuth")) &&
               Signed(QStringLiteral("stranger"), QStringLiteral("other-ca"),
                      QStringLiteral("extendedKeyUsage=clientAuth"));
    }
    QString Error() const { return FError; }
    QString Pem(const QString& name) const {
        return FFolder.filePath(name + QStringLiteral(".pem"));
    }
    QString Key(const QString& name) const {
        return FFolder.filePath(name + QStringLiteral(".key"));
    }

    // A TLS server's configuration with the server certificate; a client's
    // certificate required and checked against "ca" when `clients` is on.
    QSslConfiguration Server(bool clients) const {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(QSslCertificate::fromPath(Pem(QStringLiteral("server"))).value(0));
        QFile key(Key(QStringLiteral("server")));
        key.open(QIODevice::ReadOnly);
        tls.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec));
        if (clients) {
            tls.setCaCertificates(QSslCertificate::fromPath(Pem(QStringLiteral("ca"))));
            tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        } else {
            tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        }
        return tls;
    }

private:
    bool Run(const QStringList& arguments) {
        QProcess openssl;
        openssl.setProcessChannelMode(QProcess::MergedChannels);
        openssl.start(QStringLiteral("openssl"), arguments);
        if (!openssl.waitForFinished(20000) || openssl.exitStatus() != QProcess::NormalExit ||
            openssl.exitCode() != 0) {
            FError = QStringLiteral("openssl %1: %2")
                         .arg(arguments.join(u' '), QString::fromLocal8Bit(openssl.readAll()));
            return false;
        }
        return true;
    }
    QStringList NewKey() const {
        return {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    }
    bool Authority(const QString& name) {
        return Run(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + NewKey() +
                   QStringList{QStringLiteral("-keyout"), Key(name), QStringLiteral("-out"),
                               Pem(name), QStringLiteral("-days"), QStringLiteral("2"),
                               QStringLiteral("-subj"), QStringLiteral("/CN=") + name});
    }
    bool Signed(const QString& name, const QString& authority, const QString& extension) {
        const QString request = FFolder.filePath(name + QStringLiteral(".csr"));
        const QString extensions = FFolder.filePath(name + QStringLiteral(".ext"));
        QFile file(extensions);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(extension.toUtf8() + '\n');
        file.close();
        return Run(QStringList{QStringLiteral("req")} + NewKey() +
                   QStringList{QStringLiteral("-keyout"), Key(name), QStringLiteral("-out"),
                               request, QStringLiteral("-subj"), QStringLiteral("/CN=") + name}) &&
               Run({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), request,
                    QStringLiteral("-CA"), Pem(authority), QStringLiteral("-CAkey"), Key(authority),
                    QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), Pem(name),
                    QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"),
                    extensions});
    }

    QTemporaryDir FFolder;
    QString FError;
};
