#pragma once

// The network ports the user added, kept in the program's settings
// (~/.config/glodrik/glodrik.conf): read into the run's ports at start, and
// written whenever the user adds or removes one.
void LoadNetworkPorts();
void SaveNetworkPorts();
