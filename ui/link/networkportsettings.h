#pragma once

struct TNetworkPort;
class QString;

// The network ports the user added, kept in the program's settings
// (~/.config/glodrik/glodrik.conf): read into the run's ports at start and
// when the port prompt opens, and changed there one port at a time when
// the user adds or removes one, so that two windows keep each other's.
void LoadNetworkPorts();
void SaveNetworkPortAdded(const TNetworkPort& port);
void SaveNetworkPortRemoved(const QString& name);
