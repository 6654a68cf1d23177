#pragma once
// Bytes of files and of the little-endian records tests build by hand.

#include <QByteArray>
#include <QFile>
#include <QString>

// The whole file, or no bytes when it cannot be opened.
inline QByteArray ReadFileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void AppendLE16(QByteArray& b, quint16 v)
{
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}

inline void AppendLE32(QByteArray& b, quint32 v)
{
    AppendLE16(b, quint16(v & 0xFFFF));
    AppendLE16(b, quint16(v >> 16));
}
