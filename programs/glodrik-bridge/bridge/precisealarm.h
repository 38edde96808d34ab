#pragma once

#include <QObject>

#include <chrono>
#include <memory>

class QSocketNotifier;

// A one-shot alarm to the microsecond (a Linux timer file watched by the
// event loop): a reply's rest ends when its characters are due, not at the
// next whole millisecond a QTimer would give.
class TPreciseAlarm : public QObject {
    Q_OBJECT

public:
    explicit TPreciseAlarm(QObject* parent = nullptr);
    ~TPreciseAlarm() override;

    // Rings once, `after` from now; a running alarm is set anew.
    void Start(std::chrono::microseconds after);
    void Stop();

signals:
    void Ring();

private:
    int FFd = -1;
    bool FArmed = false;
    std::unique_ptr<QSocketNotifier> FNotifier;
};
