/*
 * Resolves a host name on a detached thread so the asker's event loop never waits, and delivers
 * the answer as the Finished signal on the asker's thread. Each lookup gets a shared record
 * holding a mutex and a pointer back to the asker; Cancel clears that pointer and drops the
 * asker's own reference, so a late answer finds no asker or a newer record and is thrown away. A
 * numeric address skips the thread but still answers through a queued call.
 */
#include "hostlookup.h"

#include <QMetaObject>

#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

// What a lookup's thread shares with the asker: the asker may be gone, or
// have asked anew, by the time the answer comes.
struct THostLookup::TShared {
    std::mutex Mutex;
    // Null once the asker cancels or is destroyed; both threads read and write it only under
    // Mutex.
    THostLookup* Asker = nullptr;
};

THostLookup::THostLookup(QObject* parent) : QObject(parent), m_resolver(&SystemResolve) {}

THostLookup::~THostLookup() {
    Cancel();
}

void THostLookup::SetResolver(TResolver resolver) {
    // An empty function falls back to the system resolver, so m_resolver is never empty.
    m_resolver = resolver ? std::move(resolver) : TResolver(&SystemResolve);
}

void THostLookup::Cancel() {
    if (m_current) {
        const std::lock_guard lock(m_current->Mutex);
        m_current->Asker = nullptr;
    }
    m_current.reset();
    m_busy = false;
}

void THostLookup::Lookup(const QString& host) {
    Cancel();
    m_busy = true;
    if (IsNumeric(host)) {
        // Through the event loop all the same: the answer never comes
        // inside the call that asked.
        QMetaObject::invokeMethod(
            this,
            [this, host] {
                // A Cancel before this event is handled clears m_busy and leaves nothing to
                // answer.
                if (!m_busy)
                    return;
                m_busy = false;
                emit Finished({.Addresses = {host}, .Error = {}});
            },
            Qt::QueuedConnection);
        return;
    }
    auto shared = std::make_shared<TShared>();
    shared->Asker = this;
    m_current = shared;
    // The thread keeps its own copies of the resolver and the name, so neither SetResolver nor the
    // asker's end changes them while the lookup runs.
    std::thread([shared, resolver = m_resolver, name = host.toUtf8()] {
        TResult result = resolver(name);
        const std::lock_guard lock(shared->Mutex);
        if (!shared->Asker)
            return;
        // Posted while the asker is known to live; an asker deleted before
        // the event is handled takes the event with it.
        QMetaObject::invokeMethod(
            shared->Asker,
            [shared, result = std::move(result)] {
                THostLookup* asker = shared->Asker;
                // Checked on the asker's thread: a Cancel or newer lookup has replaced m_current,
                // so this answer is stale.
                if (!asker || asker->m_current != shared)
                    return;
                asker->m_current.reset();
                asker->m_busy = false;
                emit asker->Finished(result);
            },
            Qt::QueuedConnection);
    }).detach();
}

THostLookup::TResult THostLookup::SystemResolve(const QByteArray& host) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // AI_ADDRCONFIG returns only the address families the machine has an address configured for.
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* found = nullptr;
    const int code = ::getaddrinfo(host.constData(), nullptr, &hints, &found);
    TResult result;
    if (code != 0) {
        result.Error = QString::fromLocal8Bit(::gai_strerror(code));
        return result;
    }
    for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
        char text[NI_MAXHOST] = {};
        // Each address is turned back into text; the same address found in several entries is kept
        // once.
        if (::getnameinfo(entry->ai_addr, entry->ai_addrlen, text, sizeof text, nullptr, 0,
                          NI_NUMERICHOST) == 0 &&
            !result.Addresses.contains(QString::fromLatin1(text)))
            result.Addresses.append(QString::fromLatin1(text));
    }
    ::freeaddrinfo(found);
    if (result.Addresses.isEmpty())
        result.Error = QStringLiteral("no address");
    return result;
}

bool THostLookup::IsNumeric(const QString& host) {
    const QByteArray text = host.toLatin1();
    unsigned char address[sizeof(in6_addr)];
    return ::inet_pton(AF_INET, text.constData(), address) == 1 ||
           ::inet_pton(AF_INET6, text.constData(), address) == 1;
}
