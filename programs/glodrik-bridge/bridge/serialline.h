#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

class QSocketNotifier;

// The controller's line for a program that waits through events: the
// device opened at 19200 baud, 8 data bits, no parity, one stop bit, no
// flow control, raw. Reception is watched only while asked for, so a
// reply whose characters come at line pace can be slept through (see
// TBridgeLink) instead of waking the program for every one; Qt's serial
// port reads every character as it arrives.
class TSerialLine : public QObject {
    Q_OBJECT

public:
    explicit TSerialLine(QObject* parent = nullptr);
    ~TSerialLine() override;

    // "COMn" (resolved as Glodrik resolves it) or a device path.
    static QString DevicePath(const QString& port);

    // Opens the device; false with Error() set when it cannot be opened.
    bool Open(const QString& device);
    void Close();
    bool IsOpen() const { return FFd >= 0; }
    QString Error() const { return FError; }
    std::chrono::microseconds CharTime() const;

    // Queues the frame for sending; false (the line is lost) when the
    // device refuses it. What the driver cannot take at once is kept, in
    // order, and handed on as it takes more (WriteFailed when it then
    // refuses).
    bool Write(const QByteArray& frame);
    // Characters written and not yet taken by the driver.
    qsizetype Pending() const { return FPending.size(); }
    // Every character waiting, without waiting; false when the line is lost.
    bool ReadWaiting(QByteArray& into);
    // Readable() is raised once characters wait, while watching.
    void Watch(bool on);
    // Drops what waits in both directions.
    void Flush();
    // Drops what was received and not read.
    void FlushInput();

signals:
    void Readable();
    // The line was found lost while handing on what was kept.
    void WriteFailed();
    // What was kept has all gone to the driver.
    void Drained();

private:
    void Lost(const QString& what);
    // Writes what the driver takes now: how much, or -1 (the line lost).
    qsizetype WriteNow(QByteArrayView bytes);
    void Drain();

    int FFd = -1;
    QString FError;
    std::unique_ptr<QSocketNotifier> FNotifier;
    std::unique_ptr<QSocketNotifier> FWritable; // while characters are kept
    QByteArray FPending;
};
