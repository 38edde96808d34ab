#pragma once

#include <QObject>

// The window on a network port: chosen in the prompt by name, every point
// read and a write answered through ser2net and the simulator, the port in
// the status bar by name, and the far end gone taken as a lost line with
// the same texts as a pulled adapter; the program started with "--port"
// connects at the first "Anslut" without asking, or refuses a name it does
// not know. The connection is made while the window runs: a second
// "Anslut" stops it, and a far end that never answers ends it with its
// cause.
class TestNetworkWindow : public QObject {
    Q_OBJECT

private slots:
    void connectsThroughSer2netAndLosesTheLine();
    void connectsWhileTheWindowRuns();
    void portOption_data();
    void portOption();
};
