/*
 * Round-trip tests for WriteZip. Each test builds an archive in a temporary folder from ZipSource
 * entries, which can be a file on disk, in-memory bytes or a folder. It inspects the raw archive
 * bytes through zipbytes::locate to check each entry's compression method, then unpacks the
 * archive with ExtractPackage and compares the contents. The last test checks that a refused entry
 * list returns a Status naming the archive and leaves the archive written before it byte for byte
 * as it was.
 */
#include "packages/zip_write.h"

#include "packages/zip_extract.h"
#include "platform/services.h"
#include "tests/packages/zip_bytes.h"
#include "tests/support/file_bytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// Readable failure output for the messages.
static void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {
} // namespace

TEST(WriteZip, WritesBytesFilesAndFoldersThatExtractBack)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("source.jpg");
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A highly repetitive 15000-byte file, so the check below can expect this entry to be
        // deflated.
        f.write(QByteArray("jpeg-ish bytes ").repeated(1000));
    }
    const QString zip = dir.filePath("p.zip");
    // The folder entry "Default/empty" is given without a trailing slash, yet the lookup below
    // finds it as "Default/empty/", so the writer is expected to add the slash to folder entries.
    const Status written =
        WriteZip(zip, {ZipSource::folderEntry("Default/"), ZipSource::fromFile("Default/ready/1.jpg", source),
                       ZipSource::fromBytes("Default/imagelib.dat", "catalogue", /*stored=*/true),
                       ZipSource::folderEntry("Default/empty")});
    ASSERT_TRUE(written.ok()) << written.error().toStdString();

    const QByteArray bytes = ReadFileBytes(zip);
    // In the ZIP format, method 8 is deflate and 0 is stored. The bytes entry asked for
    // stored=true must stay uncompressed even though its bytes could be compressed.
    EXPECT_EQ(zipbytes::locate(bytes, "Default/ready/1.jpg").method, 8u);
    EXPECT_EQ(zipbytes::locate(bytes, "Default/imagelib.dat").method, 0u);
    // Passing means the lookup finds the folder entry under its slash-terminated name.
    EXPECT_NO_THROW(zipbytes::locate(bytes, "Default/empty/"));

    // Extracting into a separate "out" folder keeps the source file, which is compared below,
    // untouched.
    ASSERT_TRUE(ExtractPackage(zip, dir.filePath("out"), nullptr, Platform{}).ok());
    EXPECT_EQ(ReadFileBytes(dir.filePath("out/Default/ready/1.jpg")), ReadFileBytes(source));
    EXPECT_EQ(ReadFileBytes(dir.filePath("out/Default/imagelib.dat")), QByteArray("catalogue"));
    EXPECT_TRUE(QFileInfo(dir.filePath("out/Default/empty")).isDir());
}

TEST(WriteZip, NonAsciiNamesSurviveTheRoundTrip)
{
    QTemporaryDir dir;
    const QString zip = dir.filePath("p.zip");
    // The name is built from UTF-8 bytes and split into two literals because a hex escape would
    // otherwise swallow the following letter "e", which is itself a hex digit.
    const QString name = QString::fromUtf8("Fotos/Gr\xc3\xbc\xc3\x9f"
                                           "e \xe2\x82\xac.jpg");
    ASSERT_TRUE(WriteZip(zip, {ZipSource::fromBytes(name, "x")}).ok());
    ASSERT_TRUE(ExtractPackage(zip, dir.filePath("out"), nullptr, Platform{}).ok());
    // Finding the file at the same path after extraction shows that the non-ASCII name came back
    // unchanged.
    EXPECT_EQ(ReadFileBytes(dir.filePath("out/") + name), QByteArray("x"));
}

TEST(WriteZip, AnEmptyListGivesAnArchiveWithNoEntries)
{
    QTemporaryDir dir;
    const QString zip = dir.filePath("empty.zip");
    ASSERT_TRUE(WriteZip(zip, {}).ok());
    // 22 bytes is the size of a bare ZIP end-of-central-directory record without a comment, so
    // nothing else was written.
    EXPECT_EQ(QFileInfo(zip).size(), 22);
    EXPECT_TRUE(ExtractPackage(zip, dir.filePath("out"), nullptr, Platform{}).ok());
}

TEST(WriteZip, RefusesBadEntriesAndKeepsAnExistingArchive)
{
    QTemporaryDir dir;
    const QString zip = dir.filePath("p.zip");
    ASSERT_TRUE(WriteZip(zip, {ZipSource::fromBytes("old.txt", "old")}).ok());
    const QByteArray before = ReadFileBytes(zip);

    struct Case {
        const char* name;
        QList<ZipSource> entries;
        QString error;
    };
    // The messages are compared in full, so rewording them in WriteZip breaks this test. A folder
    // "a/" and a file "a" are reported as one name appearing twice, so the duplicate check ignores
    // the folder's trailing slash.
    const Case cases[] = {
        {"empty name", {ZipSource::fromBytes("", "x")}, "p.zip: an entry has an empty name"},
        {"duplicate",
         {ZipSource::fromBytes("a.txt", "1"), ZipSource::fromBytes("a.txt", "2")},
         "p.zip: entry \"a.txt\" appears twice"},
        {"file and folder of one name",
         {ZipSource::folderEntry("a/"), ZipSource::fromBytes("a", "2")},
         "p.zip: entry \"a\" appears twice"},
        {"missing source file",
         {ZipSource::fromFile("a.txt", dir.filePath("nope.txt"))},
         QStringLiteral("p.zip: entry \"a.txt\": source file %1 does not exist").arg(dir.filePath("nope.txt"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Status st = WriteZip(zip, c.entries);
        ASSERT_FALSE(st.ok());
        EXPECT_EQ(st.error(), c.error);
        // The single-entry archive written above must come through each refused write unchanged.
        EXPECT_EQ(ReadFileBytes(zip), before);
    }
}
