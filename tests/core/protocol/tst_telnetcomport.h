#pragma once

#include <QObject>

// Telnet with the com-port option: a client and a server back to back agree
// and go quiet, the line's data passes both ways unchanged, the line's
// settings arrive as commands; options neither wants are refused once; the
// CR NUL of a side not in binary; input that never ends a command bounded.
class TestTelnetComPort : public QObject {
    Q_OBJECT

private slots:
    void twoEndsAgreeAndCarryTheLine();
    void negotiation_data();
    void negotiation();
    void carriageReturnOutsideBinary();
    void endlessCommandStaysBounded();
};
