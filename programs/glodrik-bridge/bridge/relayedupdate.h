#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <chrono>
#include <functional>

// A program update passing through a service session, told from the bytes
// as they pass: it begins with the first record of a program file (a line
// that starts with ':'); it ends with the boot loader's answer to the end
// record (":00000001FF": 'S' when the program was taken, 'F' when the
// controller could not program it), or when nothing has passed for
// kQuiet. While it runs, a session is not cut: a boot-loader transfer cut
// half way leaves a controller without a program.
class TRelayedUpdate {
public:
    using TClock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kQuiet{10};

    // The technician's bytes, for the line; and the line's, for the technician.
    void Sent(QByteArrayView bytes, TClock::time_point now);
    void Received(QByteArrayView bytes, TClock::time_point now);
    // Ends an update that went quiet.
    void Tick(TClock::time_point now);
    // Ends an update under way for `how` (the session ended).
    void Abandon(const QString& how);
    bool Running() const { return FRunning; }

    std::function<void()> OnBegun;
    // "ok", or how it ended otherwise.
    std::function<void(const QString& how)> OnEnded;

private:
    void End(const QString& how);

    bool FRunning = false;
    QByteArray FLine;      // the record being sent
    bool FEndSent = false; // the end record went out: its echo and status come
    qsizetype FEchoed = 0;
    qsizetype FLines = 0;
    TClock::time_point FLast;
};
