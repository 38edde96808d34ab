#pragma once

#include <QObject>

// The bridge's link against kolvo-sim on a real pseudo-terminal; its line
// and a relay against a pseudo-terminal nobody reads.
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
    void serialLineKeepsWhatTheDriverCannotTake();
    void aFloodEndsTheRelay();
};
