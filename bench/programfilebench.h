#pragma once

#include "programfile.h"

#include <QFile>
#include <QList>
#include <QString>

// The benchmarks' program file: 411 records of 16 bytes and the end record,
// CR LF after each, written to `path`. Returns its lines.
inline QList<QByteArray> WriteBenchProgram(const QString& path) {
    QList<QByteArray> lines;
    for (int i = 0; i < 411; ++i)
        lines << MakeHexRecord(i * 16, 0, QByteArray(16, char(i & 0xFF)));
    lines << QByteArray(":00000001FF");
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        for (const QByteArray& line : lines)
            file.write(line + "\r\n");
    return lines;
}
