#pragma once
// A JPEG given an EXIF orientation, for the tests of upright loading.

#include "tests/support/file_bytes.h"

#include <QByteArray>

#include <gtest/gtest.h>

// `jpeg` with an APP1 Exif segment holding only the orientation tag, placed right after
// the start-of-image marker as cameras write it.
inline QByteArray WithExifOrientation(const QByteArray& jpeg, int orientation)
{
    QByteArray tiff("II\x2A\x00", 4);
    AppendLE32(tiff, 8);      // first IFD right after the header
    AppendLE16(tiff, 1);      // one entry
    AppendLE16(tiff, 0x0112); // Orientation
    AppendLE16(tiff, 3);      // SHORT
    AppendLE32(tiff, 1);      // one value
    AppendLE16(tiff, quint16(orientation));
    AppendLE16(tiff, 0);
    AppendLE32(tiff, 0); // no next IFD
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    const int length = payload.size() + 2;
    segment.append(char(length >> 8));
    segment.append(char(length & 0xFF));
    segment += payload;
    EXPECT_TRUE(jpeg.startsWith("\xFF\xD8"));
    return jpeg.left(2) + segment + jpeg.mid(2);
}
