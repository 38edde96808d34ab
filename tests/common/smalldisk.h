#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>
#endif

// A small tmpfs mounted on a temporary folder for the lifetime of the
// object: a disk that really fills, so that a write fails where a full disk
// makes it fail (in the buffer's flush, half way through a row). Mounting
// needs root, as the test machines run; elsewhere Mounted() is false and the
// test skips. The disk is unmounted whatever the test's outcome.
class SmallDisk {
public:
    explicit SmallDisk(qint64 bytes = 256 * 1024) {
#ifdef Q_OS_LINUX
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0777";
        FMounted = FDir.isValid() &&
                   ::mount("tmpfs", QFile::encodeName(FDir.path()).constData(), "tmpfs", 0,
                           options.constData()) == 0;
#else
        Q_UNUSED(bytes);
#endif
    }
    ~SmallDisk() {
#ifdef Q_OS_LINUX
        if (FMounted)
            ::umount2(QFile::encodeName(FDir.path()).constData(), MNT_DETACH);
#endif
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return FMounted; }
    QString Path() const { return FDir.path(); }
    QString FilePath(const QString& name) const { return FDir.filePath(name); }

    // Takes every free byte with a file of its own.
    void Fill() {
#ifdef Q_OS_LINUX
        const int fd = ::open(QFile::encodeName(FilePath(kFiller)).constData(),
                              O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd < 0)
            return;
        const QByteArray block(4096, 'f');
        while (::write(fd, block.constData(), size_t(block.size())) > 0) {
        }
        // The last page may have room for fewer bytes than a block.
        while (::write(fd, "f", 1) > 0) {
        }
        ::close(fd);
#endif
    }
    // Gives the bytes back.
    void Free() { QFile::remove(FilePath(kFiller)); }

private:
    inline static const QString kFiller = QStringLiteral(".filler");
    QTemporaryDir FDir;
    bool FMounted = false;
};
