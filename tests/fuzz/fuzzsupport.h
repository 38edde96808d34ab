#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocale>

#include <cstdio>
#include <cstdlib>

// A property a fuzz input broke: reported, then the fuzzer stops with the
// input saved.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "property failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

// The targets that need an application object (timers, the locale's
// files) get one core application for the whole run: the parsers are the
// core's, without a window.
inline void StartFuzzApplication() {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

// The targets that drive sockets run the event loop themselves, between
// their steps. libFuzzer calls a target from its own loop, with no Qt loop
// around it: this is the only loop there is, not one nested in another.
// Until `done` or the deadline; true when done.
template <typename Done> bool RunEventsUntil(Done done, int milliseconds) {
    const QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return done();
}

// One pass over what has come: a piece taken in by itself.
inline void RunEventsOnce() {
    QCoreApplication::processEvents();
}

// The two number notations the program meets: a comma and a point locale.
inline QLocale FuzzLocale(unsigned char selector) {
    return selector & 1 ? QLocale(QLocale::Swedish, QLocale::Sweden)
                        : QLocale(QLocale::English, QLocale::UnitedStates);
}
