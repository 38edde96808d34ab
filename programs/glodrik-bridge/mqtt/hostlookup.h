#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Looks a host name up without holding the thread that asks: the system's
// resolver (getaddrinfo) runs on a thread of its own, and the answer comes
// back through the asker's event loop. A resolver that never answers costs
// the asker nothing but the wait for its answer.
class THostLookup : public QObject {
    Q_OBJECT
public:
    struct TResult {
        // Numeric addresses, in the resolver's order of preference.
        QStringList Addresses;
        // Why there are none.
        QString Error;
    };
    // Called on the lookup's own thread; the system's resolver by default.
    using TResolver = std::function<TResult(const QByteArray& host)>;

    explicit THostLookup(QObject* parent = nullptr);
    ~THostLookup() override;

    void SetResolver(TResolver resolver);
    // Starts a lookup; one still under way is forgotten (its answer goes
    // nowhere). A numeric address is its own answer, given at once.
    void Lookup(const QString& host);
    void Cancel();
    bool Busy() const { return m_busy; }

    static TResult SystemResolve(const QByteArray& host);
    // The address itself when host is a numeric IPv4 or IPv6 address.
    static bool IsNumeric(const QString& host);

signals:
    void Finished(const THostLookup::TResult& result);

private:
    struct TShared;
    std::shared_ptr<TShared> m_current;
    TResolver m_resolver;
    bool m_busy = false;
};
