#pragma once

#include <QObject>

// The owner's side of glodrik-bridge as the service runs it: the counts
// that survive a kill, today's figures at midnight, the alarm told, and the
// notices through a real mail server.
class TestOwnerProgram : public QObject {
    Q_OBJECT

private slots:
    void countsGoOnAfterAKillAndNeverGoBack();
    void todayBeginsAgainAtLocalMidnight();
    void noticesReachTheOwnerByMail();
    void alarmIsToldWhileTheNoticeCommandHangs();
};
