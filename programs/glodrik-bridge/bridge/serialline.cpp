#include "serialline.h"

#include "comdevices.h"
#include "replypace.h"

#include <QFile>
#include <QRegularExpression>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int kBaud = 19200;

QString SystemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

TSerialLine::TSerialLine(QObject* parent) : QObject(parent) {}

TSerialLine::~TSerialLine() {
    Close();
}

QString TSerialLine::DevicePath(const QString& port) {
    static const QRegularExpression com(QStringLiteral("^COM([0-9]{1,2})$"),
                                        QRegularExpression::CaseInsensitiveOption);
    if (const auto match = com.match(port); match.hasMatch())
        return ComDevicePath(match.captured(1).toInt());
    return port;
}

bool TSerialLine::Open(const QString& device) {
    Close();
    if (device.isEmpty()) {
        FError = QStringLiteral("no such port");
        return false;
    }
    const int fd =
        ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        FError = SystemText(errno);
        return false;
    }
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0) {
        FError = SystemText(errno);
        ::close(fd);
        return false;
    }
    ::cfmakeraw(&settings);
    settings.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    settings.c_cflag |= CS8 | CLOCAL | CREAD;
    settings.c_iflag &= ~(IXON | IXOFF | IXANY);
    // One character at least: a read with nothing waiting then fails with
    // EAGAIN, and a read of nothing means the line hung up.
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    ::cfsetispeed(&settings, B19200);
    ::cfsetospeed(&settings, B19200);
    if (::tcsetattr(fd, TCSANOW, &settings) != 0) {
        FError = SystemText(errno);
        ::close(fd);
        return false;
    }
    // DTR and RTS on, as the controller's adapters expect; a pseudo-terminal
    // has no modem lines, which is no failure.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd, TIOCMBIS, &lines);
    // The line is this program's alone while open: Glodrik started on the
    // same machine finds the port held, instead of polling the controller
    // in turns with the bridge.
    ::ioctl(fd, TIOCEXCL);
    ::tcflush(fd, TCIOFLUSH);
    FFd = fd;
    FError.clear();
    FNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    FNotifier->setEnabled(false);
    connect(FNotifier.get(), &QSocketNotifier::activated, this, [this] {
        // Raised once: the owner asks again when it wants more.
        FNotifier->setEnabled(false);
        emit Readable();
    });
    FWritable = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
    FWritable->setEnabled(false);
    connect(FWritable.get(), &QSocketNotifier::activated, this, &TSerialLine::Drain);
    return true;
}

void TSerialLine::Close() {
    // Off now, gone later: Close may run inside a notifier's own signal.
    for (std::unique_ptr<QSocketNotifier>* notifier : {&FNotifier, &FWritable})
        if (*notifier) {
            (*notifier)->setEnabled(false);
            notifier->release()->deleteLater();
        }
    FPending.clear();
    if (FFd >= 0) {
        ::close(FFd);
        FFd = -1;
    }
}

std::chrono::microseconds TSerialLine::CharTime() const {
    return CharacterTime(kBaud, 8, false, 1);
}

bool TSerialLine::Write(const QByteArray& frame) {
    if (FFd < 0)
        return false;
    if (!FPending.isEmpty()) {
        FPending += frame; // after what waits already
        return true;
    }
    const qsizetype done = WriteNow(frame);
    if (done < 0)
        return false;
    if (done < frame.size()) {
        FPending = frame.mid(done);
        FWritable->setEnabled(true);
    }
    return true;
}

qsizetype TSerialLine::WriteNow(QByteArrayView bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(FFd, bytes.data() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break; // the driver's buffer is full: the rest waits
        if (n < 0) {
            Lost(SystemText(errno));
            return -1;
        }
        done += n;
    }
    return done;
}

void TSerialLine::Drain() {
    const qsizetype done = WriteNow(FPending);
    if (done < 0) {
        emit WriteFailed();
        return;
    }
    FPending.remove(0, done);
    if (FPending.isEmpty()) {
        FWritable->setEnabled(false);
        emit Drained();
    }
}

bool TSerialLine::ReadWaiting(QByteArray& into) {
    if (FFd < 0)
        return false;
    char buffer[256];
    for (;;) {
        const ssize_t n = ::read(FFd, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, n);
            // Less than asked for: nothing more waits, and asking again
            // would only cost a call that fails.
            if (size_t(n) < sizeof buffer)
                return true;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        // End of file or EIO: the adapter was pulled or the peer closed.
        Lost(n == 0 ? QStringLiteral("the line was closed") : SystemText(errno));
        return false;
    }
}

void TSerialLine::Watch(bool on) {
    if (FNotifier)
        FNotifier->setEnabled(on);
}

void TSerialLine::Flush() {
    FPending.clear();
    if (FWritable)
        FWritable->setEnabled(false);
    if (FFd >= 0)
        ::tcflush(FFd, TCIOFLUSH);
}

void TSerialLine::FlushInput() {
    if (FFd >= 0)
        ::tcflush(FFd, TCIFLUSH);
}

void TSerialLine::Lost(const QString& what) {
    FError = what;
    Close();
}
