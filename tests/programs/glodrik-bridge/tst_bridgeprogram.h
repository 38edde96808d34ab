#pragma once

#include <QObject>

// glodrik-bridge as its own process (and once in this one), against
// kolvo-sim on a pseudo-terminal and a real mosquitto broker with a password
// file.
class TestBridgeProgram : public QObject {
    Q_OBJECT

private slots:
    void publishesWhatTheControllerHolds();
    void writesOnlyWhatTheRulesAllow();
    void writeToAControllerFallenSilentGoesOutOnce();
    void writeUnderWayWhenTheServiceStops();
    void availabilityFollowsLineAndBridge();
    void lossyLineStaysOnline();
    void brokerRestartedGetsEverythingAgain();
    void dayFilesReadBackInGlodrik();
    void pollingGoesOnWhileTheBrokerIsLookedUp();
    void twoBridgesOfOneNameDoNotFight();
    void archiveFailureIsPublished();
    void badConfigurationStopsBeforeStarting_data();
    void badConfigurationStopsBeforeStarting();
};
