/*
 * Counts the certificates in a PEM text by reading them one after another with OpenSSL's PEM
 * reader and freeing each, then turns the error left on OpenSSL's queue into a Problem naming the
 * certificate that failed. The error queue is cleared before and after, so no earlier error is
 * taken for this text's and none is left for the next caller.
 */
#include "cacertificates.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

TCaCertificates ReadCaCertificates(const QByteArray& pem) {
    TCaCertificates result;
    ERR_clear_error();
    const std::unique_ptr<BIO, decltype(&BIO_free)> input(
        BIO_new_mem_buf(pem.constData(), int(pem.size())), &BIO_free);
    if (!input) {
        result.Problem = QStringLiteral("out of memory");
        return result;
    }
    while (X509* certificate = PEM_read_bio_X509(input.get(), nullptr, nullptr, nullptr)) {
        X509_free(certificate);
        ++result.Count;
    }
    // The end of the text reads as "no start line"; anything else is a
    // certificate that could not be read.
    const unsigned long error = ERR_peek_last_error();
    if (error != 0 &&
        !(ERR_GET_LIB(error) == ERR_LIB_PEM && ERR_GET_REASON(error) == PEM_R_NO_START_LINE)) {
        char text[256] = {};
        ERR_error_string_n(error, text, sizeof text);
        // Count + 1 is the certificate after the last one read: two read and then a broken one
        // gives "certificate 3: ...".
        result.Problem =
            QStringLiteral("certificate %1: %2").arg(result.Count + 1).arg(QString::fromUtf8(text));
    }
    ERR_clear_error();
    return result;
}
