#pragma once

#include <QObject>

// The bridge's link against kolvo-sim on a real pseudo-terminal.
class TestBridgeLink : public QObject {
    Q_OBJECT

private slots:
    void readsEveryPointThenScans();
    void parametersAreReadAgainEachInterval();
    void lateRepliesAnswerNoOtherRequest();
    void pulledLineIsOpenedAgain();
    void silentControllerIsAskedEveryRetry();
    void controllerAnsweringAgainIsReadAfresh();
    void remoteWriteGoesOutAndIsAnswered();
    void repliesThatAnswerNoRequestAreRefused_data();
    void repliesThatAnswerNoRequestAreRefused();
};
