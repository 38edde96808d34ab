#pragma once

#include "kolvosim.h"
#include "ser2net.h"
#include "testpty.h"

// The simulator on COMn in a link folder of the test's own, its line served
// on the network by ser2net.
struct TServedSimulator {
    ComLinkFolderScope links;
    TKolvoSim simulator;
    TSer2net ser2net;

    bool Start(int com) { return simulator.Start(com) && ser2net.Start(simulator.Device()); }
};
