/*
 * Each test slot takes its rows from the matching _data slot, per Qt Test.
 */
#pragma once

#include <QObject>

class TestReplyPace : public QObject {
    Q_OBJECT

private slots:
    void rest_data();
    void rest();
    void restAfterSending_data();
    void restAfterSending();
    void characterTime_data();
    void characterTime();
};
