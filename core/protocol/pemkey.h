#pragma once

// Reading a private key for TLS, for the window's network port and the
// bridge's service port alike. Header only: it needs Qt Network, which
// only those who use it link.

#include <QFile>
#include <QSslKey>
#include <QString>

// The key in a PEM file (RSA, EC or DSA); null when the file cannot be
// read or holds no key that can be used without a passphrase.
inline QSslKey ReadPemKey(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray pem = file.readAll();
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec, QSsl::Dsa}) {
        QSslKey key(pem, algorithm);
        if (!key.isNull())
            return key;
    }
    return {};
}
