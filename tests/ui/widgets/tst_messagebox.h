#pragma once

#include <QObject>

class TestMessageBox : public QObject {
    Q_OBJECT

private slots:
    void textIsShownPlain_data();
    void textIsShownPlain();
    void askReturnsAtOnceAndAnswersLater_data();
    void askReturnsAtOnceAndAnswersLater();
    void boxGoesWithItsWindow();
    void aClosedDialogLeavesNoPixmapsCached();
};
