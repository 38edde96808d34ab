#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>

// Notices by a command of the owner's (such as msmtp), without Home
// Assistant: each a mail on the command's standard input, with a Swedish
// subject and text naming the burner, the time and the event. The command
// runs without a shell, one at a time, never in the way of the polling; one
// still running after the time-out is killed, and a failure is told on the
// log. At most max_per_hour notices go out an hour; a notice of the same
// event (the same key) within an hour of the last is folded into the next
// one sent after the hour.
class TNotifier : public QObject {
    Q_OBJECT

public:
    using TClock = std::function<QDateTime()>;
    using TLog = std::function<void(const QString& line)>;

    static constexpr int kQueueLimit = 20;

    TNotifier(QStringList command, QString burner, int maxPerHour, int timeoutSeconds, TLog log,
              TClock clock = {}, QObject* parent = nullptr);
    ~TNotifier() override;

    bool Enabled() const { return !FCommand.isEmpty(); }
    // A notice of the event `key` ("alarm_lit:Pellets Slut"): `event` is
    // the text that tells it.
    void Notify(const QString& key, const QString& event);

    // Notices sent, folded and left out for the hour's cap, since the start.
    int Sent() const { return FSent; }
    int Folded() const { return FFolded; }
    int Capped() const { return FCapped; }

    // The mail of a notice, as the command gets it.
    static QByteArray Mail(const QString& burner, const QDateTime& when, const QString& event,
                           int repeats);

private:
    struct TNotice {
        QString Key;
        QByteArray Mail;
    };
    void RunNext();
    void Finished(int exitCode, QProcess::ExitStatus status);
    void TimedOut();

    QStringList FCommand;
    QString FBurner;
    int FMaxPerHour;
    int FTimeoutMs;
    TLog FLog;
    TClock FClock;
    std::deque<QDateTime> FSentTimes;  // the last hour's
    QHash<QString, QDateTime> FLastOf; // when each key was last sent
    QHash<QString, int> FRepeats;      // folded since
    std::deque<TNotice> FQueue;
    QProcess* FProcess = nullptr;
    QString FRunningKey;
    QTimer FTimeout;
    int FSent = 0;
    int FFolded = 0;
    int FCapped = 0;
};
