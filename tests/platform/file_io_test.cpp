/*
 * Tests for the file helpers: writeFileAtomically in its whole-buffer and piecewise forms,
 * readWholeFile's size limit, copyFileReplacing onto itself, joinPath, SeededRandom, the
 * stageFile, placeStagedFile and discardStagedFile sequence, and ZeroFillSparingPages. Failures
 * are forced by installing a hook through setWriteFaultHook that returns false for every path.
 * Each test resets the hook to nullptr right after the call under test, since it stays installed
 * until replaced. After a failure the tests check that the target keeps its old bytes and that the
 * folder holds no leftover file.
 */
#include "platform/file_io.h"
#include "platform/services.h"
#include "platform/zero_fill.h"
#include "tests/support/file_bytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace {
// Installed as the write fault hook, returning false makes every guarded write fail.
bool failEveryWrite(const QString&)
{
    return false;
}

} // namespace

TEST(WriteFileAtomically, AFailedWriteKeepsThePreviousFileAndLeavesNoTemporary)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("imagelib.dat");
    ASSERT_TRUE(writeFileAtomically(path, QByteArray("old contents")).ok());

    setWriteFaultHook(&failEveryWrite);
    const Status st = writeFileAtomically(path, QByteArray(4096, 'n'));
    setWriteFaultHook(nullptr);

    EXPECT_FALSE(st.ok());
    // The error must name the target path the caller asked for.
    EXPECT_TRUE(st.error().contains(path)) << st.error().toStdString();
    EXPECT_EQ(ReadFileBytes(path), QByteArray("old contents"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"imagelib.dat"});
}

TEST(WriteFileAtomically, ReplacesTheFileWhenTheWriteSucceeds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.bin");
    ASSERT_TRUE(writeFileAtomically(path, QByteArray("one")).ok());
    ASSERT_TRUE(writeFileAtomically(path, QByteArray("two two")).ok());
    EXPECT_EQ(ReadFileBytes(path), QByteArray("two two"));
}

TEST(ReadWholeFile, RefusesFilesAboveTheLimitAndNamesTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("big.bin");
    ASSERT_TRUE(writeFileAtomically(path, QByteArray(100, 'x')).ok());
    // The limit is inclusive: a 100-byte file passes a limit of 100 and fails a limit of 99.
    EXPECT_TRUE(readWholeFile(path, 100).ok());
    const auto r = readWholeFile(path, 99);
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().contains("big.bin"));
    // A missing file fails too, rather than reading as empty.
    EXPECT_FALSE(readWholeFile(dir.filePath("missing"), 10).ok());
}

TEST(CopyFileReplacing, CopyingAFileOntoItselfKeepsItsBytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("photo.jpg");
    ASSERT_TRUE(writeFileAtomically(path, QByteArray("jpeg bytes")).ok());
    // When source and target are the same path, the bytes must come through unchanged.
    EXPECT_TRUE(copyFileReplacing(path, path).ok());
    EXPECT_EQ(ReadFileBytes(path), QByteArray("jpeg bytes"));
}

TEST(JoinPath, JoinsWithOrWithoutATrailingSeparator)
{
    EXPECT_EQ(joinPath("a/b", "c"), QString("a/b/c"));
    EXPECT_EQ(joinPath("a/b/", "c"), QString("a/b/c"));
    // An empty folder yields the bare name with no leading separator.
    EXPECT_EQ(joinPath("", "c"), QString("c"));
}

TEST(SeededRandom, RepeatsForASeedAndStaysInRange)
{
    SeededRandom a(42), b(42);
    for (int i = 0; i < 1000; ++i) {
        // n cycles through 1 to 37, so the draws are checked against ranges of many sizes,
        // including 1.
        const int n = 1 + i % 37;
        const int x = a.Random(n);
        EXPECT_EQ(x, b.Random(n));
        EXPECT_GE(x, 0);
        EXPECT_LT(x, n);
    }
    // A range of 1 can only give 0, and an empty range of 0 is expected to give 0 as well.
    EXPECT_EQ(a.Random(1), 0);
    EXPECT_EQ(a.Random(0), 0);
}

TEST(StagedFile, IsHiddenUntilPlacedThenReplacesTheTarget)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("photo.jpg");
    ASSERT_TRUE(writeFileAtomically(path, QByteArray("old")).ok());
    // stageFile writes the bytes beside the target under a hidden name and returns that path. The
    // target keeps its old bytes until placeStagedFile moves the staged file over it.
    const Result<QString> staged = stageFile(dir.path(), "photo.jpg", QByteArray("new bytes"));
    ASSERT_TRUE(staged.ok()) << staged.error().toStdString();
    EXPECT_EQ(ReadFileBytes(path), QByteArray("old"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"photo.jpg"}); // the staged file is hidden
    EXPECT_EQ(ReadFileBytes(*staged), QByteArray("new bytes"));
    ASSERT_TRUE(placeStagedFile(*staged, path).ok());
    EXPECT_EQ(ReadFileBytes(path), QByteArray("new bytes"));
    // With hidden files included, only the target remains, so placing consumed the staged file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"photo.jpg"});
}

TEST(StagedFile, AFailedStagingNamesTheTargetAndLeavesNothing)
{
    QTemporaryDir dir;
    setWriteFaultHook(&failEveryWrite);
    const Result<QString> staged = stageFile(dir.path(), "photo.jpg", QByteArray(4096, 'x'));
    setWriteFaultHook(nullptr);
    ASSERT_FALSE(staged.ok());
    // Even though nothing was placed, the error names the intended target path in the folder.
    EXPECT_TRUE(staged.error().contains(dir.filePath("photo.jpg"))) << staged.error().toStdString();
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(StagedFile, DiscardingAndPlacingOntoAFolder)
{
    QTemporaryDir dir;
    const Result<QString> kept = stageFile(dir.path(), "a.png", QByteArray("a"));
    ASSERT_TRUE(kept.ok());
    discardStagedFile(*kept);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // A folder at the target name makes placing fail. The staged file remains until
    // discardStagedFile removes it, after which the folder holds no files.
    ASSERT_TRUE(QDir().mkpath(dir.filePath("b.png/inside")));
    const Result<QString> staged = stageFile(dir.path(), "b.png", QByteArray("b"));
    ASSERT_TRUE(staged.ok());
    const Status placed = placeStagedFile(*staged, dir.filePath("b.png"));
    EXPECT_FALSE(placed.ok());
    EXPECT_TRUE(placed.error().contains(dir.filePath("b.png"))) << placed.error().toStdString();
    discardStagedFile(*staged);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(WriteFileAtomically, InPiecesWritesTheBytesTheFillerGivesAndFailsLikeTheWholeWrite)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        std::size_t size;
    };
    // Empty, less than a piece, exactly one piece, pieces and a tail.
    const Case cases[] = {{"empty", 0}, {"small", 1000}, {"one piece", 1 << 20}, {"pieces", (5 << 20) / 2 + 7}};
    // The sizes are measured against 1 MiB pieces. 1 << 20 is exactly one piece, and (5 << 20) / 2
    // + 7 is 2621447 bytes, which is two full pieces of 1048576 plus a 524295-byte tail.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray expected(qsizetype(c.size), Qt::Uninitialized);
        for (std::size_t i = 0; i < c.size; ++i)
            expected[qsizetype(i)] = char((i * 7919) >> 3);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        std::size_t next = 0;
        bool inOrder = true;
        ASSERT_TRUE(writeFileAtomically(path, c.size, [&](char* piece, std::size_t offset, std::size_t length) {
                        // The filler must be called with consecutive offsets starting at 0 and
                        // lengths of at most 1 MiB. The empty case passes by making no calls at
                        // all.
                        inOrder = inOrder && offset == next && length <= (std::size_t(1) << 20);
                        next = offset + length;
                        std::memcpy(piece, expected.constData() + offset, length);
                    }).ok());
        EXPECT_TRUE(inOrder);
        EXPECT_EQ(ReadFileBytes(path), expected);

        setWriteFaultHook(&failEveryWrite);
        const Status failed =
            writeFileAtomically(path, c.size, [](char* piece, std::size_t, std::size_t n) { std::memset(piece, 1, n); });
        setWriteFaultHook(nullptr);
        EXPECT_FALSE(failed.ok());
        EXPECT_EQ(ReadFileBytes(path), expected);
    }
    // One file is written per case and hidden files are counted, so exactly 4 means nothing else
    // remains.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 4); // no temporary left
}

TEST(ZeroFillSparingPages, ZeroesEveryByteWhateverPagesHold)
{
    struct Case {
        const char* name;
        std::size_t size, dirtyAt;
    };
    // With 4096 taken as the page size, each case puts a nonzero byte at a page edge, inside a
    // page, or in a buffer shorter than a page, and the function must clear it wherever it falls.
    const Case cases[] = {{"dirty first byte", 3 * 4096 + 5, 0},
                          {"dirty last byte", 3 * 4096 + 5, 3 * 4096 + 4},
                          {"dirty middle of a page", 2 * 4096, 4096 + 2000},
                          {"shorter than a page", 100, 99}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> bytes(c.size, 0);
        bytes[c.dirtyAt] = 0x5A;
        ZeroFillSparingPages(bytes.data(), bytes.size());
        // Counting zeros across the whole buffer checks every byte, the dirty one included.
        EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), std::ptrdiff_t(c.size));
    }
}
