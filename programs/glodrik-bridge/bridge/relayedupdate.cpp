/*
 * Follows a program update through the bytes a service session relays: Sent starts it at the first
 * ':' and notes the end record, Received then looks for the boot loader's status after its echo,
 * and Tick or Abandon end it otherwise. Every ending goes through End.
 */
#include "relayedupdate.h"

namespace {

const QByteArray kEndRecord = ":00000001FF";

} // namespace

void TRelayedUpdate::Sent(QByteArrayView bytes, TClock::time_point now) {
    for (const char c : bytes) {
        if (c == ':') {
            if (!FRunning) {
                FRunning = true;
                FLines = 0;
                if (OnBegun)
                    OnBegun();
            }
            FLine = ":";
            // A record after the end record means that one was not the last.
            FEndSent = false;
            ++FLines;
            FLast = now;
            continue;
        }
        if (!FRunning || FLine.isEmpty())
            continue;
        if (c == '\r' || c == '\n') {
            FLine.clear();
            continue;
        }
        // Only the first 11 characters can match the end record; a longer line never does.
        if (FLine.size() < kEndRecord.size()) {
            FLine += c;
            if (FLine == kEndRecord) {
                FEndSent = true;
                FEchoed = 0;
            }
        }
        FLast = now;
    }
}

void TRelayedUpdate::Received(QByteArrayView bytes, TClock::time_point now) {
    if (!FRunning)
        return;
    // Any answer from the line keeps the update from going quiet.
    FLast = now;
    if (!FEndSent)
        return;
    for (const char c : bytes) {
        ++FEchoed;
        // An 'S' ends the transfer wherever it comes (as the dialog takes
        // it); after the echo, an 'F' is the boot loader's refusal.
        if (c == 'S') {
            End(QStringLiteral("ok"));
            return;
        }
        // The echo ":00000001FF" holds two 'F's itself, so only from the 12th character on is an
        // 'F' a refusal.
        if (FEchoed > kEndRecord.size() && c == 'F') {
            End(QStringLiteral("the controller could not program it"));
            return;
        }
    }
}

void TRelayedUpdate::Tick(TClock::time_point now) {
    if (FRunning && now - FLast >= kQuiet)
        End(QStringLiteral("no answer to the end of the program (%1 lines sent)").arg(FLines));
}

void TRelayedUpdate::Abandon(const QString& how) {
    if (FRunning)
        End(how);
}

void TRelayedUpdate::End(const QString& how) {
    // Cleared before OnEnded, so the handler already sees Running() false.
    FRunning = false;
    FEndSent = false;
    FLine.clear();
    if (OnEnded)
        OnEnded(how);
}
