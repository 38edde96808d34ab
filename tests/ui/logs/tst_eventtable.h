#pragma once

#include <QObject>

// The page's table of events: newest first, filtered by type, following a
// history that drops its oldest events at its limit and that may take an
// event out of time order.
class TestEventTable : public QObject {
    Q_OBJECT

private slots:
    void followsTheHistoryNewestFirst_data();
    void followsTheHistoryNewestFirst();
    void amendedWriteIsShownChanged();
};
