/*
 * Qt Test class whose private slots run as test functions, with init before and cleanup after
 * each, and each _data slot feeding rows to its test.
 */
#pragma once

#include <QObject>

class TestUpdateCommand : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void refusedWhileConnected();
    void answeredNoStopsAtOnce();
    void cancelledFileChoiceCreatesNoDialog();
    void unreadableFileIsShownAndNoDialog();
    void errorBoxShowsFileNamePlain();
    void dialogGetsFilePortAndLimit();
    void pointsAreReadAgainAfterAnUpdate_data();
    void pointsAreReadAgainAfterAnUpdate();
};
