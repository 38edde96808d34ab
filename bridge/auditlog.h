#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>

// The audit of the remote commands: each line goes to the standard error
// (the service's journal) and to "audit.log" in the archive folder, with the
// local time in front. A command carried out is pushed to the disk at once.
// Refused ones are not, and beyond kRefusalsPerMinute in a minute they are
// only counted (one line tells how many were left out), so that a flood of
// commands neither holds the program up nor fills the disk.
class TAuditLog {
public:
    static constexpr int kRefusalsPerMinute = 60;

    explicit TAuditLog(const QString& folder);

    // `carriedOut`: the command was accepted (written or acknowledged).
    void Append(const QString& line, bool carriedOut);
    QString Path() const { return FFile.fileName(); }

private:
    void Write(const QString& line, bool sync);

    QFile FFile;
    QDateTime FMinute; // the start of the minute whose refusals are counted
    int FRefusals = 0;
    int FLeftOut = 0;
};
