#include "safefile.h"

#include <QFileInfo>

#include <stdexcept>

TWholeFileWriter::TWholeFileWriter(const QString& path) : FPath(path), FFile(path) {
    if (!FFile.open(QIODevice::WriteOnly))
        Fail();
}

void TWholeFileWriter::Fail() {
    FFile.cancelWriting();
    throw std::runtime_error(QStringLiteral("Cannot create file %1").arg(FPath).toStdString());
}

void TWholeFileWriter::Write(QByteArrayView bytes) {
    if (FFile.write(bytes.data(), bytes.size()) != bytes.size() ||
        FFile.error() != QFileDevice::NoError)
        Fail();
}

void TWholeFileWriter::Commit() {
    // A write can land in the file's buffer and fail only when the buffer
    // goes to the disk (a full disk); the commit would not notice. So the
    // flush is checked first.
    if (!FFile.flush() || FFile.error() != QFileDevice::NoError || !FFile.commit())
        Fail();
}

void SaveWholeFile(const QString& path, const QByteArray& text) {
    TWholeFileWriter file(path);
    file.Write(text);
    file.Commit();
}

void SaveWholeFile(const QString& path, const QByteArray& head, const QString& source,
                   qint64 offset) {
    QFile from(source);
    if (!from.open(QIODevice::ReadOnly) || !from.seek(offset))
        throw std::runtime_error(QStringLiteral("Cannot open file %1").arg(source).toStdString());
    TWholeFileWriter file(path);
    file.Write(head);
    while (!from.atEnd()) {
        const QByteArray block = from.read(1 << 20);
        if (from.error() != QFileDevice::NoError)
            throw std::runtime_error(
                QStringLiteral("Cannot open file %1").arg(source).toStdString());
        if (block.isEmpty())
            break;
        file.Write(block);
    }
    file.Commit();
}

void RequireRegularFile(const QString& path) {
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        throw std::runtime_error(QString::fromUtf8("%1 är ingen vanlig fil (utan en mapp, en enhet "
                                                   "eller en namngiven pipe) och läses inte.")
                                     .arg(path)
                                     .toStdString());
}

QByteArray ReadWholeFile(const QString& path, qint64 maxBytes, const QString& cannotRead) {
    RequireRegularFile(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(cannotRead.toStdString());
    if (file.size() > maxBytes)
        throw std::runtime_error(
            QString::fromUtf8("%1 är för stor (%2 byte, högst %3 byte väntas) och läses inte.")
                .arg(path)
                .arg(file.size())
                .arg(maxBytes)
                .toStdString());
    // Read to the bound only, should the file grow meanwhile.
    const QByteArray bytes = file.read(maxBytes);
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error(cannotRead.toStdString());
    return bytes;
}
