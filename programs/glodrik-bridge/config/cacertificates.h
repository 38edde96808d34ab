#pragma once

#include <QByteArray>
#include <QString>

// The certificates of a CA file (PEM), read as the TLS library reads them
// when it connects, so that a file it cannot use is found at the start.
struct TCaCertificates {
    int Count = 0;   // the certificates read
    QString Problem; // why one could not be read ("certificate 2: ..."); empty: none
};

TCaCertificates ReadCaCertificates(const QByteArray& pem);
