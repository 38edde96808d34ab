#pragma once

#include <QObject>

// The rules of the remote writes, with a clock of the test's own; the
// frames they lead to are checked against the simulator in TestBridgeProgram.
class TestRemoteWrites : public QObject {
    Q_OBJECT

private slots:
    void commandIsAcceptedOrRefused_data();
    void commandIsAcceptedOrRefused();
    void writesAreSpacedAndCountedPerHour();
    void writeIsReadBackOrGivenUp();
    void writeUnderWayWhenTheLinkGoesDown();
    void valueNotReadYetIsNotJudged();
    void resultValueIsTheControllers();
    void writeSentButNotAnswered_data();
    void writeSentButNotAnswered();
    void floodOfCommandsIsBoundedInTheAudit();
};
