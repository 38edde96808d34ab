#pragma once

// One request and its reply over a TApdComPort, the way the link's
// transaction collects it: up to the carriage return within the one-second
// timer, starting over at every space. "<no reply>" when none came.

#include "eventtimer.h"
#include "tapdcomport.h"

#include <QByteArray>
#include <QThread>

inline QByteArray Transact(TApdComPort& port, const QByteArray& frame) {
    port.PutString(frame);
    EventTimer timer;
    NewTimerSecs(timer, 1);
    QByteArray text;
    do {
        port.ProcessCommunications();
        if (port.CharReady()) {
            const char c = port.GetChar();
            if (c == '\r')
                return text;
            if (c == ' ')
                text.clear();
            else
                text += c;
        } else {
            QThread::msleep(1);
        }
    } while (!TimerExpired(timer));
    return QByteArray("<no reply>");
}
