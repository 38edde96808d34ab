#pragma once

#include <QObject>

class TestReplyPace : public QObject {
    Q_OBJECT

private slots:
    void rest_data();
    void rest();
    void characterTime_data();
    void characterTime();
};
