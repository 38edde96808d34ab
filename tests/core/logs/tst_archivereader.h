#pragma once

#include <QObject>

// A span of the bridge's day files read as one log: a second per sample
// from the first date's midnight, no value where there was no row (a
// missing day, an hour stopped), rows that cannot be read left out and
// counted, a day with a change of the clock, the span's events, and the
// refusals.
class TestArchiveReader : public QObject {
    Q_OBJECT

private slots:
    void aSpanWithGapsReadsAsSeconds();
    void aDayWithTheClockSetBack();
    void theSpansEventsInTimeOrder();
    void refusals();
};
