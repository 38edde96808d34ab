#pragma once

#include <QFile>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>

// The audit of the remote commands: each line goes to the standard error
// (the service's journal) and to "audit.log" in the archive folder, with the
// local time in front. So that a flood of commands neither holds the program
// up nor fills the disk:
// - every command counts against kCommandsPerMinute; beyond it in a minute,
//   those that changed nothing (refused, or the value already held) are only
//   counted, and when the minute ends one line tells how many were left out;
//   a command that went out to the controller is always written;
// - only a command that went out is pushed to the disk at once;
// - at its cap the file becomes "audit.log.1" (replacing the one before)
//   and a new one begins.
// Control, format and line-separating characters (a payload's line feed,
// U+202E that turns text around) are written escaped, "\u202E", and a
// backslash as "\\", so each line reads as it came.
class TAuditLog {
public:
    static constexpr int kCommandsPerMinute = 60;
    static constexpr qint64 kMaxBytes = 10 * 1024 * 1024;

    explicit TAuditLog(const QString& folder, qint64 maxBytes = kMaxBytes,
                       std::chrono::milliseconds minute = std::chrono::minutes(1));
    // What the minute left out is told.
    ~TAuditLog();
    TAuditLog(const TAuditLog&) = delete;
    TAuditLog& operator=(const TAuditLog&) = delete;

    // `wentOut`: the command's write went out to the controller.
    void Append(const QString& line, bool wentOut);
    QString Path() const { return FFile.fileName(); }

    // A file that cannot be opened or written is told here (once, until it
    // works again); by default on the standard error.
    std::function<void(const QString& text)> OnError;

    // The text as the audit writes it.
    static QString Escaped(const QString& text);

private:
    void EndMinute();
    void Write(const QString& line, bool sync);
    bool Open();
    void Rotate();
    void Failed(const QString& what);

    QFile FFile;
    qint64 FMaxBytes;
    QTimer FMinute; // runs while a minute's commands are counted
    int FCommands = 0;
    int FLeftOut = 0;
    bool FFailing = false;
};
