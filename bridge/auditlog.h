#pragma once

#include <QFile>
#include <QString>

// The audit of the remote commands: each line goes to the standard error
// (the service's journal) and to "audit.log" in the archive folder, pushed
// to the disk at once, with the local time in front.
class TAuditLog {
public:
    explicit TAuditLog(const QString& folder);

    void Append(const QString& line);
    QString Path() const { return FFile.fileName(); }

private:
    QFile FFile;
};
