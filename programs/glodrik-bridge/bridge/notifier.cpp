#include "notifier.h"

TNotifier::TNotifier(QStringList command, QString burner, int maxPerHour, int timeoutSeconds,
                     TLog log, TClock clock, QObject* parent)
    : QObject(parent), FCommand(std::move(command)), FBurner(std::move(burner)),
      FMaxPerHour(maxPerHour), FTimeoutMs(timeoutSeconds * 1000), FLog(std::move(log)),
      FClock(std::move(clock)) {
    if (!FClock)
        FClock = [] { return QDateTime::currentDateTime(); };
    FTimeout.setSingleShot(true);
    connect(&FTimeout, &QTimer::timeout, this, &TNotifier::TimedOut);
}

TNotifier::~TNotifier() {
    if (FProcess) {
        FProcess->disconnect(this);
        FProcess->kill();
        FProcess->waitForFinished(1000);
    }
}

QByteArray TNotifier::Mail(const QString& burner, const QDateTime& when, const QString& event,
                           int repeats) {
    const QString subject = QStringLiteral("Glodrik %1: %2").arg(burner, event);
    QString body = QString::fromUtf8("Brännare: %1\nTid: %2\nHändelse: %3\n")
                       .arg(burner, when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), event);
    if (repeats > 0)
        body += QString::fromUtf8("\nSamma händelse inträffade %1 gång(er) till under timmen "
                                  "före, utan meddelande.\n")
                    .arg(repeats);
    // The subject in RFC 2047's encoded words: å, ä and ö stay as they are.
    return "Subject: =?UTF-8?B?" + subject.toUtf8().toBase64() +
           "?=\r\n"
           "MIME-Version: 1.0\r\n"
           "Content-Type: text/plain; charset=UTF-8\r\n"
           "Content-Transfer-Encoding: 8bit\r\n"
           "\r\n" +
           body.toUtf8().replace("\n", "\r\n");
}

void TNotifier::Notify(const QString& key, const QString& event) {
    if (!Enabled())
        return;
    const QDateTime now = FClock();
    if (const auto last = FLastOf.constFind(key);
        last != FLastOf.constEnd() && last->secsTo(now) < 3600) {
        ++FRepeats[key];
        ++FFolded;
        FLog(QStringLiteral("notify: %1 again within the hour, folded").arg(key));
        return;
    }
    while (!FSentTimes.empty() && FSentTimes.front().secsTo(now) >= 3600)
        FSentTimes.pop_front();
    if (int(FSentTimes.size()) >= FMaxPerHour || int(FQueue.size()) >= kQueueLimit) {
        ++FCapped;
        FLog(QStringLiteral("notify: %1 left out: %2 notices in the last hour")
                 .arg(key)
                 .arg(FSentTimes.size()));
        return;
    }
    FSentTimes.push_back(now);
    FLastOf.insert(key, now);
    FQueue.push_back({key, Mail(FBurner, now, event, FRepeats.take(key))});
    RunNext();
}

void TNotifier::RunNext() {
    if (FProcess || FQueue.empty())
        return;
    const TNotice notice = FQueue.front();
    FQueue.pop_front();
    FRunningKey = notice.Key;
    FProcess = new QProcess(this);
    FProcess->setProcessChannelMode(QProcess::MergedChannels);
    connect(FProcess, &QProcess::finished, this, &TNotifier::Finished);
    connect(FProcess, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            Finished(-1, QProcess::CrashExit);
    });
    FProcess->start(FCommand.first(), FCommand.mid(1));
    FProcess->write(notice.Mail);
    FProcess->closeWriteChannel();
    FTimeout.start(FTimeoutMs);
}

void TNotifier::Finished(int exitCode, QProcess::ExitStatus status) {
    if (!FProcess)
        return;
    FTimeout.stop();
    QProcess* process = FProcess;
    FProcess = nullptr;
    const QString output = QString::fromUtf8(process->readAll()).trimmed().left(300);
    if (process->error() == QProcess::FailedToStart)
        FLog(QStringLiteral("notify: %1 not sent: %2 cannot be started")
                 .arg(FRunningKey, FCommand.first()));
    else if (status != QProcess::NormalExit || exitCode != 0)
        FLog(QStringLiteral("notify: %1 not sent: %2 ended with %3%4")
                 .arg(FRunningKey, FCommand.first(),
                      status == QProcess::NormalExit ? QStringLiteral("status %1").arg(exitCode)
                                                     : QStringLiteral("a crash or kill"),
                      output.isEmpty() ? QString() : QStringLiteral(": ") + output));
    else
        ++FSent;
    process->disconnect(this);
    process->deleteLater();
    RunNext();
}

void TNotifier::TimedOut() {
    if (!FProcess)
        return;
    FLog(QStringLiteral("notify: %1: %2 still running after %3 s, killed")
             .arg(FRunningKey, FCommand.first())
             .arg(FTimeoutMs / 1000));
    FProcess->kill(); // Finished follows
}
