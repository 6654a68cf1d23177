// What every writer that replaces a file does with a symbolic link at the target and
// with the new file's permissions, and how a full disk reads.

#include "platform/file_io.h"
#include "platform/number_checks.h"
#include "platform/services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include <sys/stat.h>

namespace {

// Returns an empty array when the file cannot be opened, so a missing target compares unequal to
// the expected bytes.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Makes every guarded write fail. The full-disk test expects the resulting error to read "No space
// left on device".
bool failEveryWrite(const QString&)
{
    return false;
}

// lstat reports the mode of a link itself rather than of the file it points to, and 07777 keeps
// the permission, setuid, setgid and sticky bits. Returns 0 when the path cannot be examined.
mode_t modeOf(const QString& path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Pairs a label for SCOPED_TRACE with a function that replaces target in folder with bytes through
// one file writer, so each test can run every writer the same way.
struct Writer {
    const char* name;
    std::function<Status(const QString& folder, const QString& target, const QByteArray& bytes)> write;
};

std::vector<Writer> writers()
{
    // Four writers, each wrapping a different way of replacing a file. A writer added here goes
    // through every test below.
    return {
        {"writeFileAtomically", [](const QString&, const QString& target,
                                   const QByteArray& bytes) { return writeFileAtomically(target, bytes); }},
        {"stageFile and placeStagedFile",
         [](const QString& folder, const QString& target, const QByteArray& bytes) -> Status {
             Result<QString> staged = stageFile(folder, QFileInfo(target).fileName(), bytes);
             // A staging failure is passed on as a Failure carrying the same message.
             if (!staged) return Failure(staged.error());
             return placeStagedFile(*staged, target);
         }},
        {"copyFileReplacing",
         [](const QString& folder, const QString& target, const QByteArray& bytes) -> Status {
             // The source is written first in the same folder, and that write also goes through
             // the fault hook.
             const QString from = joinPath(folder, QStringLiteral("copy-source"));
             if (Status st = writeFileAtomically(from, bytes); !st) return st;
             return copyFileReplacing(from, target);
         }},
        {"replaceFileWith",
         [](const QString& folder, const QString& target, const QByteArray& bytes) -> Status {
             // As the spreadsheet writer does: its own private temporary file.
             const QString temp = joinPath(folder, QStringLiteral(".other.tmp"));
             QFile f(temp);
             // A short write counts as a setup failure, so partial setup bytes are never handed to
             // replaceFileWith.
             if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return Failure("setup");
             f.close();
             // Owner read and write only (0600), so the mode tests show that the target takes the
             // umask mode when new and its old mode when replaced, not this temporary file's mode.
             QFile::setPermissions(temp, QFile::ReadOwner | QFile::WriteOwner);
             return replaceFileWith(temp, target);
         }},
    };
}

} // namespace

TEST(FileWriters, ReplaceALinkAtTheTargetInsteadOfWritingThroughIt)
{
    QTemporaryDir outside, folder;
    // The victim lives in a separate temporary folder, so writing through the link would change a
    // file outside the target folder.
    const QString victim = outside.filePath("victim.txt");
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.name);
        ASSERT_TRUE(writeFileAtomically(victim, QByteArray("keep me")).ok());
        const QString target = folder.filePath("Mosaic.Prj");
        // Removing the previous writer's result lets QFile::link create a fresh link on each
        // round.
        QFile::remove(target);
        ASSERT_TRUE(QFile::link(victim, target));
        const Status st = w.write(folder.path(), target, QByteArray("project bytes"));
        ASSERT_TRUE(st.ok()) << st.error().toStdString();
        // The victim keeps its bytes and the target is now a regular file, so the link was
        // replaced rather than followed.
        EXPECT_EQ(contents(victim), QByteArray("keep me"));
        EXPECT_FALSE(QFileInfo(target).isSymLink());
        EXPECT_EQ(contents(target), QByteArray("project bytes"));
    }
}

TEST(FileWriters, NewFilesGetTheUmaskModeAndReplacedFilesKeepTheirs)
{
    QTemporaryDir folder;
    // With umask 022 a new file is expected at 0644, which is 0666 with the group and other write
    // bits cleared.
    const mode_t old = ::umask(022);
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.name);
        const QString fresh = folder.filePath("fresh.jpg");
        QFile::remove(fresh);
        ASSERT_TRUE(w.write(folder.path(), fresh, QByteArray("a")).ok());
        EXPECT_EQ(modeOf(fresh), mode_t(0644));

        const QString kept = folder.filePath("kept.jpg");
        ASSERT_TRUE(writeFileAtomically(kept, QByteArray("old")).ok());
        // 0640 differs from the umask result, so finding it after the write shows that the writer
        // carried the old mode onto the new file.
        ASSERT_EQ(::chmod(QFile::encodeName(kept).constData(), 0640), 0);
        ASSERT_TRUE(w.write(folder.path(), kept, QByteArray("new")).ok());
        EXPECT_EQ(modeOf(kept), mode_t(0640));
    }
    ::umask(077);
    // Under umask 077 the expected mode is 0600, which is 0666 with every group and other bit
    // cleared.
    const QString strict = folder.filePath("strict.jpg");
    ASSERT_TRUE(writeFileAtomically(strict, QByteArray("a")).ok());
    EXPECT_EQ(modeOf(strict), mode_t(0600));
    ::umask(old);
}

TEST(FileWriters, AFullDiskSaysSoAndLeavesNoTemporaryFile)
{
    QTemporaryDir folder;
    const QString target = folder.filePath("imagelib.dat");
    ASSERT_TRUE(writeFileAtomically(target, QByteArray("old")).ok());
    setWriteFaultHook(&failEveryWrite);
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.name);
        if (std::string(w.name) == "copyFileReplacing") continue; // its source write fails first
        const Status st = w.write(folder.path(), target, QByteArray(4096, 'x'));
        ASSERT_FALSE(st.ok());
        EXPECT_TRUE(st.error().contains("No space left on device")) << st.error().toStdString();
        // The message must start with the target path, whichever writer failed.
        EXPECT_TRUE(st.error().startsWith(target)) << st.error().toStdString();
        EXPECT_EQ(contents(target), QByteArray("old"));
    }
    setWriteFaultHook(nullptr);
    // Checked after all writers have run, with hidden files included: only the original target is
    // left.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"imagelib.dat"});
}

TEST(NumberChecks, RefuseWhatIsNotFiniteOrOutOfRange)
{
    struct Case {
        const char* name;
        double value;
        NumberRange range;
        bool ok;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // A range is {low, high} with inclusive ends, and an optional third member that also admits 0.
    // Negative zero compares equal to 0, so it passes wherever 0 does, while 1e-300 does not.
    const Case cases[] = {
        {"inside", 5, {1, 10}, true},
        {"at the ends", 10, {1, 10}, true},
        {"above", 10.5, {1, 10}, false},
        {"below", 0.5, {1, 10}, false},
        {"nan", nan, {-1e9, 1e9}, false},
        {"infinity", inf, {-1e9, 1e9}, false},
        {"minus infinity", -inf, {-1e9, 1e9}, false},
        {"zero where allowed", 0, {1, 10, true}, true},
        {"a denormal where only 0 is", 1e-300, {1, 10, true}, false},
        {"negative zero where 0 is allowed", -0.0, {1, 10, true}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Status st = CheckNumber("folder/Mosaic.Prj", "WidthPx", c.value, c.range);
        EXPECT_EQ(st.ok(), c.ok);
        if (!st.ok()) {
            EXPECT_TRUE(st.error().startsWith("folder/Mosaic.Prj: WidthPx is ")) << st.error().toStdString();
        }
    }
    // The full message prints the value in shortest form, here 1e-300 and 1e+08, and names the
    // allowed 0 before the range.
    EXPECT_EQ(CheckNumber("f", "WidthPx", 1e-300, {1, 1e8, true}).error(),
              QStringLiteral("f: WidthPx is 1e-300, 0 or a finite value from 1 to 1e+08 expected"));
}

TEST(SeededRandom, SkippingIsTheSameAsDrawing)
{
    for (std::uint64_t n : {0ull, 1ull, 2ull, 7ull, 1000ull, 123457ull}) {
        SCOPED_TRACE(n);
        // Two generators from one seed: drawing n values from one and skipping n on the other must
        // leave the same state. n runs from 0 up to a large count.
        SeededRandom drawn(12345), skipped(12345);
        for (std::uint64_t i = 0; i < n; ++i)
            (void)drawn.Random(100);
        skipped.skip(n);
        EXPECT_EQ(skipped.state(), drawn.state());
        EXPECT_EQ(skipped.Random(1000), drawn.Random(1000));
    }
}
